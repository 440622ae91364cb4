#pragma once

#include <opencv2/core.hpp>

#include <memory>

// Where frames come from: the webcam, or in test runs a recording.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The picture now, or an empty one when none came this time. Throws
    // DetectorError when the source is gone for good.
    virtual cv::Mat next() = 0;
};

// The webcam; in a test run (QUORVEL_TEST=true) the video file or folder of
// images named by QUORVEL_DETECTOR_FRAMES instead, when that is set.
std::unique_ptr<FrameSource> openFrameSource();
