/*
 * Keeps the times of granted restarts, oldest first, drops those a full window old, and grants one
 * more only while fewer than the count remain.
 */
#include "app/restart_budget.h"

#include "core/clock.h"

RestartBudget::RestartBudget(const Clock& clock, int count, std::chrono::milliseconds window)
    : _clock(clock), _count(count), _window(window)
{
}

bool RestartBudget::take()
{
    const qint64 now = _clock.nowMs();
    while (!_taken.empty() && now - _taken.front() >= _window.count())
        _taken.pop_front();
    // A refused call leaves no entry, so asking again does not delay the next grant.
    if (int(_taken.size()) >= _count)
        return false;
    _taken.push_back(now);
    return true;
}
