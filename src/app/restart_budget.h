#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>

class Clock;

// At most `count` restarts within any `window`, so a program that fails as it
// starts is not started again for ever.
class RestartBudget {
public:
    explicit RestartBudget(const Clock& clock, int count = 5,
                           std::chrono::milliseconds window = std::chrono::minutes(1));

    // True, and counted, when one more restart fits into the window now.
    bool take();

private:
    const Clock& _clock;
    int _count;
    std::chrono::milliseconds _window;
    std::deque<qint64> _taken;
};
