#pragma once

#include "data/day_plan.h"
#include "features/schedule/block_grip.h"

// One block waiting in the tray: a handle, "title · 50m" and a remove button.
// Dragging it carries the block to the timeline.
class TrayChip : public BlockGrip {
    Q_OBJECT
public:
    // What the keys do on a chip, for its tooltip and a screen reader.
    static const QString trayChipKeys;

    TrayChip(const PlanBlock& block, QWidget* parent);

    const PlanBlock& block() const { return _block; }

signals:
    void removeRequested(const QString& blockId);

private:
    PlanBlock _block;
};

// "Title · 50m"
QString trayChipText(const PlanBlock& block);
