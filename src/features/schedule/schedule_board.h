#pragma once

#include "data/day_plan.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class Clock;
class Settings;

// The day schedule's state: today's plan, the time the screen was last drawn
// for, and the block being dragged with the slot it hovers over. The plan is
// only changed through its own operations.
class ScheduleBoard : public QObject {
    Q_OBJECT
public:
    // Loads the plan and sends blocks that already ended back to the tray.
    ScheduleBoard(Settings& settings, const Clock& clock, QObject* parent = nullptr);

    const DayPlan& plan() const { return _plan; }
    // The top slot of the timeline; blocks may not be placed before it.
    int firstSlot() const { return ::firstSlot(_now); }
    int nowMinute() const;
    std::optional<PlanBlock> next() const { return _plan.next(_now); }
    int anchorMinutes() const;

    // Reads the clock again; blocks that ended before the current half hour
    // return to the tray.
    void refresh();

    PlanBlock add(const QString& title, int minutes);
    void remove(const QString& blockId);
    void unschedule(const QString& blockId);

    // A block dragged over the slot starting at `slotStart`; whether it fits there.
    bool hover(const QString& blockId, int slotStart);
    // The drag left that slot.
    void leave(int slotStart);
    // Places the block at the slot when it fits there.
    bool drop(const QString& blockId, int slotStart);
    // From the keyboard, by the same rules as a drop: the first slot the
    // block fits in, or its own start moved by whole slots.
    bool placeInFreeSlot(const QString& blockId);
    bool shift(const QString& blockId, int steps);
    // Only placed blocks may go back to the tray.
    bool takesBackToTray(const QString& blockId) const;
    bool dropOnTray(const QString& blockId);
    void startDrag(const QString& blockId);
    // Wherever a drag ends, the preview goes.
    void endDrag();

    const std::optional<int>& hoverMinute() const { return _hoverMinute; }
    bool hoverFits() const { return _hoverFits; }
    const std::optional<PlanBlock>& draggedBlock() const { return _draggedBlock; }

signals:
    // Blocks were added, moved, finished or removed, or the time moved on.
    void planChanged();
    // Only the drop preview changed.
    void hoverChanged();

private:
    void _setHover(std::optional<int> minute, bool fits);

    Settings& _settings;
    const Clock& _clock;
    DayPlan _plan;
    QDateTime _now;
    std::optional<int> _hoverMinute;
    bool _hoverFits = false;
    std::optional<PlanBlock> _draggedBlock;
};
