#pragma once

#include "body_finder.h"
#include "event_writer.h"
#include "frame_source.h"
#include "phone_model.h"

#include <chrono>

// How often frames are judged; a camera gives many more, which are left alone.
struct WatchPace {
    std::chrono::milliseconds frame{333};
    // Nobody there: only a return is awaited, and it may be seen a little later.
    std::chrono::milliseconds frameWhileEmpty{500};
    std::chrono::milliseconds phone{500};
    // No picture for this long: the camera is gone.
    std::chrono::milliseconds noPictureLimit{3000};
};

// Judges a frame a few times a second until asked to stop, and writes what
// turns. Throws DetectorError when the source fails.
void watchDesk(FrameSource& source, BodyFinder& bodies, PhoneModel* phone, EventWriter& out, WatchPace pace = {});
