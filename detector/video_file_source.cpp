#include "video_file_source.h"

#include "detector_error.h"

#include <cmath>

namespace {

// A jump longer than this seeks instead of decoding every frame on the way.
constexpr long longestWalk = 4;

}  // namespace

VideoFileSource::VideoFileSource(const std::filesystem::path& path) : _path(path)
{
    if (!_video.open(path.string(), cv::CAP_ANY))
        throw DetectorError("Cannot read the video " + path.string());
    const double fps = _video.get(cv::CAP_PROP_FPS);
    _fps = std::isfinite(fps) && fps > 0 && fps <= 240 ? fps : 25;
}

cv::Mat VideoFileSource::next()
{
    const auto now = std::chrono::steady_clock::now();
    if (!_start)
        _start = now;
    if (!_ended) {
        const double seconds = std::chrono::duration<double>(now - *_start).count();
        const auto due = static_cast<long>(seconds * _fps);
        if (due > _position)
            _advanceTo(due);
    }
    if (_ended && _last.empty())
        throw DetectorError("No usable video in " + _path.string());
    return _last;
}

void VideoFileSource::_advanceTo(long frame)
{
    if (frame - _position > longestWalk && _video.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(frame)))
        _position = frame - 1;
    for (; _position < frame; ++_position) {
        if (!_video.grab()) {
            _ended = true;
            return;
        }
    }
    cv::Mat decoded;
    if (!_video.retrieve(decoded) || decoded.empty()) {
        _ended = true;
        return;
    }
    _last = decoded;
}
