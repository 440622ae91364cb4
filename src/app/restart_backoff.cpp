#include "app/restart_backoff.h"

#include "core/clock.h"

using namespace std::chrono_literals;

std::vector<RestartBackoff::Delay> RestartBackoff::defaultSteps()
{
    return {0ms, 0ms, 1s, 2s, 5s, 10s, 30s};
}

RestartBackoff::RestartBackoff(const Clock& clock, std::vector<Delay> steps, Delay calm)
    : _clock(clock), _steps(std::move(steps)), _calm(calm)
{
    if (_steps.empty())
        _steps.push_back(0ms);
}

RestartBackoff::Delay RestartBackoff::next()
{
    // The boot clock: setting the wall clock must not reset the steps.
    const qint64 now = _clock.sinceBootMs();
    if (_lastMs && now - *_lastMs < _calm.count())
        _step = std::min(_step + 1, _steps.size() - 1);
    else
        _step = 0;
    const Delay delay = _steps[_step];
    // Measured from when the restart happens, not from when it was decided.
    _lastMs = now + delay.count();
    return delay;
}
