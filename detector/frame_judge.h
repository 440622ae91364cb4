#pragma once

#include "body_finder.h"
#include "desk_watch.h"
#include "phone_model.h"

#include <opencv2/core.hpp>

// The width frames are shrunk to before the cascades look at them.
constexpr int judgedWidth = 240;

// What one frame shows. The phone model, when given, looks at the frame in
// colour; everything else at a small grey copy.
FrameFacts judgeFrame(const cv::Mat& frame, BodyFinder& bodies, PhoneModel* phone);
