/*
 * Holds the plan and the drag preview and announces changes to each by its own signal. Every
 * placing, by mouse or keyboard, ends in drop, so the same rules hold for both. Blocks are looked
 * up by id, and an unknown id leaves the plan as it is. Slots and times are minutes since
 * midnight.
 */
#include "features/schedule/schedule_board.h"

#include "core/clock.h"
#include "data/settings.h"
#include "features/schedule/timeline_geometry.h"

ScheduleBoard::ScheduleBoard(Settings& settings, const Clock& clock, QObject* parent)
    : QObject(parent), _settings(settings), _clock(clock), _plan(DayPlan::load(settings, clock)), _now(clock.now())
{
    // No signal here, as nothing can be connected yet.
    _plan.returnMissed(_now);
}

int ScheduleBoard::nowMinute() const
{
    // 14:35 gives 14 * 60 + 35 = 875.
    const QTime time = _now.time();
    return time.hour() * 60 + time.minute();
}

int ScheduleBoard::anchorMinutes() const
{
    return _settings.anchorMinutes();
}

void ScheduleBoard::refresh()
{
    _now = _clock.now();
    // Past midnight the plan on screen is yesterday's: read it again for the
    // new day, which sends its unfinished blocks back to the tray.
    if (dayKey(_now) != _plan.day()) {
        _plan = DayPlan::load(_settings, _clock);
        // The drag state came from the old plan, so it goes with it.
        _draggedBlock.reset();
        _setHover(std::nullopt, false);
    }
    _plan.returnMissed(_now);
    emit planChanged();
}

PlanBlock ScheduleBoard::add(const QString& title, int minutes)
{
    PlanBlock block = _plan.add(title, minutes);
    emit planChanged();
    return block;
}

void ScheduleBoard::remove(const QString& blockId)
{
    if (const std::optional<PlanBlock> block = _plan.byId(blockId)) {
        _plan.remove(*block);
        emit planChanged();
    }
}

void ScheduleBoard::unschedule(const QString& blockId)
{
    if (const std::optional<PlanBlock> block = _plan.byId(blockId)) {
        _plan.unschedule(*block);
        emit planChanged();
    }
}

bool ScheduleBoard::hover(const QString& blockId, int slotStart)
{
    const bool otherBlock = !_draggedBlock || _draggedBlock->id != blockId;
    _draggedBlock = _plan.byId(blockId);
    const bool fits = _draggedBlock && !_draggedBlock->done && _plan.fits(*_draggedBlock, slotStart, firstSlot());
    // A different block over the same slot with the same answer is no change to _setHover, yet the
    // preview may need another length, for example 60 minutes instead of 30.
    if (otherBlock && _hoverMinute == slotStart && _hoverFits == fits)
        emit hoverChanged();
    _setHover(slotStart, fits);
    return fits;
}

void ScheduleBoard::leave(int slotStart)
{
    // A leave that arrives after another slot is hovered must not clear the newer preview.
    if (_hoverMinute == slotStart)
        _setHover(std::nullopt, false);
}

bool ScheduleBoard::drop(const QString& blockId, int slotStart)
{
    const std::optional<PlanBlock> block = _plan.byId(blockId);
    const bool placed = block && !block->done && _plan.place(*block, slotStart, firstSlot());
    // The preview is cleared whether or not the block was placed, and before planChanged, so that
    // redraw no longer shows it.
    _draggedBlock.reset();
    _setHover(std::nullopt, false);
    if (placed)
        emit planChanged();
    return placed;
}

bool ScheduleBoard::placeInFreeSlot(const QString& blockId)
{
    const std::optional<PlanBlock> block = _plan.byId(blockId);
    if (!block || block->done)
        return false;
    for (int slot = firstSlot(); slot < DayPlan::minutesInDay; slot += timeline::slotMinutes) {
        if (_plan.fits(*block, slot, firstSlot()))
            return drop(blockId, slot);
    }
    return false;
}

bool ScheduleBoard::shift(const QString& blockId, int steps)
{
    const std::optional<PlanBlock> block = _plan.byId(blockId);
    if (!block || !block->placed())
        return false;
    // With half-hour slots, a block at 600 (10:00) moved by -1 is dropped at 570; drop refuses it
    // when it does not fit there or is done.
    return drop(blockId, *block->start + steps * timeline::slotMinutes);
}

bool ScheduleBoard::takesBackToTray(const QString& blockId) const
{
    const std::optional<PlanBlock> block = _plan.byId(blockId);
    return block && block->placed() && !block->done;
}

bool ScheduleBoard::dropOnTray(const QString& blockId)
{
    if (!takesBackToTray(blockId))
        return false;
    _draggedBlock.reset();
    _setHover(std::nullopt, false);
    unschedule(blockId);
    return true;
}

void ScheduleBoard::startDrag(const QString& blockId)
{
    _draggedBlock = _plan.byId(blockId);
    emit hoverChanged();
}

void ScheduleBoard::endDrag()
{
    _draggedBlock.reset();
    _setHover(std::nullopt, false);
    // _setHover stays silent when no slot was hovered, but the dragged block has gone all the same
    // and listeners must draw again.
    emit hoverChanged();
}

void ScheduleBoard::_setHover(std::optional<int> minute, bool fits)
{
    if (minute == _hoverMinute && fits == _hoverFits)
        return;
    _hoverMinute = minute;
    _hoverFits = fits;
    emit hoverChanged();
}
