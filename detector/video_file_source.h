#pragma once

#include "frame_source.h"

#include <opencv2/videoio.hpp>

#include <chrono>
#include <filesystem>
#include <optional>

// A recording played as a camera would show it: in real time from the first
// call on, decoding no more than it must. After the last frame the scene
// stays as that frame shows it.
class VideoFileSource final : public FrameSource {
public:
    // Throws DetectorError when the file is no video.
    explicit VideoFileSource(const std::filesystem::path& path);

    cv::Mat next() override;

private:
    void _advanceTo(long frame);

    std::filesystem::path _path;
    cv::VideoCapture _video;
    double _fps;
    bool _undecoded = false;
    std::optional<std::chrono::steady_clock::time_point> _start;
    long _position = -1;  // the frame last decoded
    bool _ended = false;
    cv::Mat _last;
};
