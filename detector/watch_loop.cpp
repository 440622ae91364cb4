/*
 * Runs a single loop that takes a frame, has it judged, feeds the verdict to the desk's state and
 * writes the events that come back. The phone model is consulted on its own slower schedule, and
 * the pace of the loop follows whether the desk is empty.
 */
#include "watch_loop.h"

#include "desk_watch.h"
#include "detector_error.h"
#include "frame_judge.h"
#include "stop_signal.h"

#include <thread>

void watchDesk(FrameSource& source, BodyFinder& bodies, PhoneModel* phone, EventWriter& out, WatchPace pace)
{
    using Clock = std::chrono::steady_clock;
    DeskWatch desk;
    bool ready = false;
    auto lastPicture = Clock::now();
    auto nextPhoneLook = lastPicture;
    while (!stop_signal::requested()) {
        const auto tick = Clock::now();
        const cv::Mat frame = source.next();
        // Read again because the grab can block: the age of a picture counts from here, the pace
        // from tick.
        const auto now = Clock::now();
        if (frame.empty()) {
            if (now - lastPicture > pace.noPictureLimit)
                throw DetectorError(ready ? "Camera lost" : "Camera gives no picture");
        } else {
            lastPicture = now;
            if (!ready) {
                out.event("READY");
                ready = true;
            }
            // With 333 ms rounds and a 500 ms phone interval, a look at 0 is followed by none at
            // 333 and the next at 666, so every second frame.
            const bool phoneDue = phone && now >= nextPhoneLook;
            if (phoneDue)
                nextPhoneLook = now + pace.phone;
            for (const std::string& event : desk.observe(now, judgeFrame(frame, bodies, phoneDue ? phone : nullptr)))
                out.event(event);
        }
        std::this_thread::sleep_until(tick + (desk.deskEmpty() ? pace.frameWhileEmpty : pace.frame));
    }
}
