#pragma once

#include "data/day_plan.h"

#include <QObject>

#include <optional>

// How the user chose to work; no choice yet is the absence of a value.
enum class StartMode { oneTask, daySchedule };

// The values the whole interface shares: the chosen way of working, the
// day-plan block being handed from the day schedule to setup, and whether
// "Your weeks" is open over the screen. Owned by the root; screens read and
// set them and follow their signals.
class AppValues : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<StartMode> startMode() const { return _startMode; }
    void setStartMode(std::optional<StartMode> mode);

    const std::optional<PlanBlock>& pickedBlock() const { return _pickedBlock; }
    void setPickedBlock(std::optional<PlanBlock> block);

    // The root shows it only outside a session, and closes it when one begins.
    bool weeksShown() const { return _weeksShown; }
    void setWeeksShown(bool shown);

signals:
    void startModeChanged();
    void pickedBlockChanged();
    void weeksShownChanged();

private:
    std::optional<StartMode> _startMode;
    std::optional<PlanBlock> _pickedBlock;
    bool _weeksShown = false;
};
