#pragma once

#include "services/workspace/work_item.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class QToolButton;

// One work item as a dense list row: an icon by kind, the title on one line,
// an optional subtitle under it, and, when a remove action is given, a
// trailing close button ("Not part of this work") that runs it.
class WorkItemTile : public QWidget {
    Q_OBJECT
public:
    WorkItemTile(const WorkItem& item, const QString& subtitle = QString(), std::function<void()> onRemove = {},
                 QWidget* parent = nullptr);

    const WorkItem& item() const { return _item; }
    // The item's title may change (a window's title does); the id never does.
    void setItem(const WorkItem& item);
    // A blank subtitle hides its line.
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    QToolButton* removeButton() const { return _remove; }

private:
    WorkItem _item;
    ElidedLabel* _title;
    ElidedLabel* _subtitle;
    QToolButton* _remove = nullptr;
};
