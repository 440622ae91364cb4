/*
 * Times each streak of contradicting observations by the clock readings the caller passes in, with
 * a separate wait for each direction.
 */
#include "steady_flag.h"

std::optional<bool> SteadyFlag::observe(Clock::time_point now, bool observed)
{
    if (observed == _value) {
        _streakStart.reset();
        return std::nullopt;
    }
    if (!_streakStart)
        _streakStart = now;
    // With a zero wait the first contradicting observation turns the flag.
    if (now - *_streakStart < (observed ? _toTrue : _toFalse))
        return std::nullopt;
    _value = observed;
    _streakStart.reset();
    return observed;
}

void SteadyFlag::reset(bool value)
{
    _value = value;
    _streakStart.reset();
}
