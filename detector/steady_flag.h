#pragma once

#include <chrono>
#include <optional>

// A yes/no fact read from noisy observations. It turns only after the
// observations have said the other thing without a break for a while, so one
// odd frame flips nothing.
class SteadyFlag {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::milliseconds;

    SteadyFlag(bool initial, Duration toTrue, Duration toFalse)
        : _value(initial), _toTrue(toTrue), _toFalse(toFalse)
    {
    }

    // The new value when this observation turns the flag.
    std::optional<bool> observe(Clock::time_point now, bool observed);
    // Takes a value without reporting a turn, and forgets any streak.
    void reset(bool value);
    bool value() const { return _value; }

private:
    bool _value;
    Duration _toTrue;
    Duration _toFalse;
    // Since when the observations have contradicted the value.
    std::optional<Clock::time_point> _streakStart;
};
