#pragma once

#include "data/day_plan.h"

#include <QFrame>
#include <QPoint>

#include <optional>

class QLabel;
class QToolButton;

// One block waiting in the tray: a handle, "title · 50m" and a remove button.
// Dragging it carries the block to the timeline.
class TrayChip : public QFrame {
    Q_OBJECT
public:
    TrayChip(const PlanBlock& block, QWidget* parent);

    const PlanBlock& block() const { return _block; }

signals:
    void removeRequested(const QString& blockId);
    void dragStarted(TrayChip* chip);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlanBlock _block;
    std::optional<QPoint> _pressedAt;
};

// "Title · 50m"
QString trayChipText(const PlanBlock& block);
