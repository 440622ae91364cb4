#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>
#include <vector>

class Clock;

// How long to wait before the next restart of a program that keeps ending.
// It never refuses: a locked session is kept however often its program is
// killed, but a program that fails as it starts is not started in a tight
// loop. Each restart within `calm` of the one before waits one step longer;
// a program that ran for `calm` starts again at once.
class RestartBackoff {
public:
    using Delay = std::chrono::milliseconds;

    static std::vector<Delay> defaultSteps();

    explicit RestartBackoff(const Clock& clock, std::vector<Delay> steps = defaultSteps(),
                            Delay calm = std::chrono::minutes(1));

    // The wait before the restart about to be made, counted as made now.
    Delay next();

private:
    const Clock& _clock;
    std::vector<Delay> _steps;
    Delay _calm;
    size_t _step = 0;
    std::optional<qint64> _lastMs;
};
