#pragma once

#include "steady_flag.h"

#include <optional>
#include <string>
#include <vector>

// What one analysed frame showed.
struct FrameFacts {
    double meanLuminance = 0;  // 0..255
    bool someoneSeen = false;
    // Whether a phone was seen; none when the phone model did not look at this frame.
    std::optional<bool> phoneSeen;
};

// How quickly the desk's facts turn.
struct DeskWatchTimings {
    // Nobody seen for this long: nobody at the desk.
    SteadyFlag::Duration noBodyGrace = std::chrono::seconds(4);
    // Someone seen again for this long (two frames at the usual pace): back.
    SteadyFlag::Duration bodyBack = std::chrono::milliseconds(250);
    SteadyFlag::Duration lightChange = std::chrono::seconds(1);
    SteadyFlag::Duration phoneUp = std::chrono::milliseconds(400);
    SteadyFlag::Duration phoneDown = std::chrono::seconds(3);
};

// Turns a stream of frame facts into the events the program reads: light
// first, then presence and the phone, each only when it turns. Nothing is
// judged while it is too dark to see; the reader forgets absence and phone
// then, and so does this.
class DeskWatch {
public:
    using Clock = SteadyFlag::Clock;
    using Timings = DeskWatchTimings;

    // Mean luminance below which a light room turns dark, and above which a
    // dark room turns light again.
    static constexpr double darkBelow = 40;
    static constexpr double lightAbove = 55;

    explicit DeskWatch(Timings timings = {});

    std::vector<std::string> observe(Clock::time_point now, const FrameFacts& facts);
    // Whether the reader has been told that nobody is at the desk.
    bool deskEmpty() const { return !_present.value(); }

private:
    SteadyFlag _dark;
    SteadyFlag _present;
    SteadyFlag _phone;
};
