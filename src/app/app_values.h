#pragma once

#include "data/day_plan.h"

#include <QObject>

#include <optional>

// How the user chose to work; no choice yet is the absence of a value.
enum class StartMode { oneTask, daySchedule };

// The two values the whole interface shares: the chosen way of working, and
// the day-plan block being handed from the day schedule to setup. Owned by
// the root; screens read and set them and follow their signals.
class AppValues : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<StartMode> startMode() const { return _startMode; }
    void setStartMode(std::optional<StartMode> mode);

    const std::optional<PlanBlock>& pickedBlock() const { return _pickedBlock; }
    void setPickedBlock(std::optional<PlanBlock> block);

signals:
    void startModeChanged();
    void pickedBlockChanged();

private:
    std::optional<StartMode> _startMode;
    std::optional<PlanBlock> _pickedBlock;
};
