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
    Shown& shown = _shown.try_emplace(handle, Shown{now}).first->second;
    shown.pass = _pass;
    return now - shown.since >= settleTime;
}

bool WindowRule::wouldList(WindowHandle handle, const WindowTraits& traits, Time now) const
{
    const Answer answer = _judge(traits);
    if (answer != Answer::whenSettled)
        return answer == Answer::yes;
    const auto known = _shown.find(handle);
    return known != _shown.end() && now - known->second.since >= settleTime;
}

void WindowRule::endPass()
{
    std::erase_if(_shown, [this](const auto& entry) { return entry.second.pass != _pass; });
    ++_pass;
}
