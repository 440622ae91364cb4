#include "desk_watch.h"

DeskWatch::DeskWatch(Timings timings)
    : _dark(false, timings.lightChange, timings.lightChange),
      // Until shown otherwise the reader assumes someone is there.
      _present(true, timings.bodyBack, timings.noBodyGrace), _phone(false, timings.phoneUp, timings.phoneDown)
{
}

std::vector<std::string> DeskWatch::observe(Clock::time_point now, const FrameFacts& facts)
{
    std::vector<std::string> events;
    // Two thresholds, so a room at the edge does not flicker between the two.
    const bool looksDark = facts.meanLuminance < (_dark.value() ? lightAbove : darkBelow);
    if (const auto turned = _dark.observe(now, looksDark))
        events.emplace_back(*turned ? "LOW_LIGHT" : "LIGHT_OK");
    if (_dark.value()) {
        _present.reset(true);
        _phone.reset(false);
        return events;
    }
    if (const auto turned = _present.observe(now, facts.someoneSeen))
        events.emplace_back(*turned ? "BODY_BACK" : "NO_BODY");
    if (facts.phoneSeen) {
        if (const auto turned = _phone.observe(now, *facts.phoneSeen))
            events.emplace_back(*turned ? "PHONE_DISTRACTION" : "ALARM_DISMISSED");
    }
    return events;
}
