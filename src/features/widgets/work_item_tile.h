#pragma once

#include "services/workspace/work_item.h"

#include <QWidget>

#include <functional>

class ElidedLabel;

// One work item as a dense list row: an icon for its kind, its title on one
// line, an optional subtitle, and an optional button that takes it off.
class WorkItemTile : public QWidget {
    Q_OBJECT
  public:
    // The subtitle shows only when it is not blank; the button only when
    // `remove` is given.
    WorkItemTile(const WorkItem& item, const QString& subtitle = QString(), std::function<void()> remove = {},
                 QWidget* parent = nullptr);

    const WorkItem& item() const { return _item; }
    void setSubtitle(const QString& subtitle);

  private:
    WorkItem _item;
    ElidedLabel* _subtitle;
};

// The kind's icon (app: a monitor outline, site: a globe, video: a play
// circle) at `side` pixels, in the theme's secondary text colour.
class ItemKindIcon : public QWidget {
    Q_OBJECT
  public:
    explicit ItemKindIcon(ItemKind kind, int side = 22, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ItemKind _kind;
};
