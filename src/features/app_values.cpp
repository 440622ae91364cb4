#include "features/app_values.h"

void AppValues::setStartMode(std::optional<StartMode> mode)
{
    if (mode == _startMode)
        return;
    _startMode = mode;
    emit startModeChanged();
}

void AppValues::setPickedBlock(std::optional<PlanBlock> block)
{
    const bool same = block.has_value() == _pickedBlock.has_value() && (!block || block->id == _pickedBlock->id);
    _pickedBlock = std::move(block);
    if (!same)
        emit pickedBlockChanged();
}

void AppValues::setWeeksShown(bool shown)
{
    if (shown == _weeksShown)
        return;
    _weeksShown = shown;
    emit weeksShownChanged();
}
