#include "video_file_source.h"

#include "detector_error.h"

#include <opencv2/imgcodecs.hpp>

#include <cmath>

VideoFileSource::VideoFileSource(const std::filesystem::path& path) : _path(path)
{
    if (!_video.open(path.string(), cv::CAP_FFMPEG))
        throw DetectorError("Cannot read the video " + path.string());
    const double fps = _video.get(cv::CAP_PROP_FPS);
    _fps = std::isfinite(fps) && fps > 0 && fps <= 240 ? fps : 25;
    // Motion-JPEG frames are pictures of their own: they are read undecoded
    // and only the few that are looked at get decoded, as with a camera.
    const auto fourcc = static_cast<int>(_video.get(cv::CAP_PROP_FOURCC));
    _undecoded = fourcc == cv::VideoWriter::fourcc('M', 'J', 'P', 'G') && _video.set(cv::CAP_PROP_FORMAT, -1);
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
    // Walking is cheaper than seeking, which makes the decoder start over.
    for (; _position < frame; ++_position) {
        if (!_video.grab()) {
            _ended = true;
            return;
        }
    }
    cv::Mat retrieved;
    if (!_video.retrieve(retrieved) || retrieved.empty()) {
        _ended = true;
        return;
    }
    if (!_undecoded) {
        _last = retrieved;
        return;
    }
    // A damaged frame leaves the previous one in view.
    cv::Mat decoded = cv::imdecode(retrieved, cv::IMREAD_COLOR);
    if (!decoded.empty())
        _last = decoded;
}
