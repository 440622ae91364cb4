#include "services/monitor/window_tracker_rule.h"

bool belongsToDesktop(const WindowTraits& traits)
{
    return traits.system || (traits.claimsDesktopPart && (traits.reservesSpace || traits.startedBeforeProgram));
}

WindowRule::Answer WindowRule::_judge(const WindowTraits& traits)
{
    if (belongsToDesktop(traits))
        return Answer::no;
    if (traits.minimized)
        return Answer::yes;
    if (traits.width < usableWidth || traits.height < usableHeight)
        return Answer::no;
    return Answer::whenSettled;
}

bool WindowRule::listed(WindowHandle handle, const WindowTraits& traits, Time now)
{
    const Answer answer = _judge(traits);
    if (answer != Answer::whenSettled)
        return answer == Answer::yes;
    const auto known = _shownSince.find(handle);
    const Time since = known == _shownSince.end() ? now : known->second;
    _shownThisPass.insert_or_assign(handle, since);
    return now - since >= settleTime;
}

bool WindowRule::wouldList(WindowHandle handle, const WindowTraits& traits, Time now) const
{
    const Answer answer = _judge(traits);
    if (answer != Answer::whenSettled)
        return answer == Answer::yes;
    const auto known = _shownSince.find(handle);
    return known != _shownSince.end() && now - known->second >= settleTime;
}

void WindowRule::endPass()
{
    _shownSince.swap(_shownThisPass);
    _shownThisPass.clear();
}
