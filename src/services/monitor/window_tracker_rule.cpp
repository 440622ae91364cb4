#include "services/monitor/window_tracker_rule.h"

#include <algorithm>

bool belongsToDesktop(const WindowTraits& traits)
{
    return traits.system || (traits.claimsDesktopPart && traits.startedBeforeProgram);
}

WindowRule::Answer WindowRule::_judge(const WindowTraits& traits)
{
    if (belongsToDesktop(traits))
        return Answer::no;
    if (traits.minimized)
        return Answer::yes;
    const qint64 area = qint64(traits.width) * traits.height;
    if (traits.width < usableSide || traits.height < usableSide || area < usableArea)
        return Answer::no;
    return area >= largeArea ? Answer::yes : Answer::whenSettled;
}

// Process numbers and window handles are far below the top bit, so the two
// kinds of key never meet.
quint64 WindowRule::_key(WindowHandle handle, const WindowTraits& traits)
{
    constexpr quint64 program = quint64(1) << 63;
    return traits.presence != 0 ? (traits.presence | program) : handle;
}

bool WindowRule::_settled(quint64 key, Time now) const
{
    const auto known = _shown.find(key);
    return known != _shown.end() && now - known->second.last <= settleTime && now - known->second.since >= settleTime;
}

bool WindowRule::listed(WindowHandle handle, const WindowTraits& traits, Time now)
{
    const Answer answer = _judge(traits);
    if (answer != Answer::whenSettled)
        return answer == Answer::yes;
    _latest = std::max(_latest, now);
    Shown& shown = _shown.try_emplace(_key(handle, traits), Shown{now, now}).first->second;
    if (now - shown.last > settleTime)
        shown.since = now;
    shown.last = now;
    return now - shown.since >= settleTime;
}

bool WindowRule::wouldList(WindowHandle handle, const WindowTraits& traits, Time now) const
{
    const Answer answer = _judge(traits);
    if (answer != Answer::whenSettled)
        return answer == Answer::yes;
    return _settled(_key(handle, traits), now);
}

void WindowRule::endPass()
{
    std::erase_if(_shown, [this](const auto& entry) { return _latest - entry.second.last > settleTime; });
}
