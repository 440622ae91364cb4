#include "camera_source.h"

#include "detector_error.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// /dev/video0, /dev/video1 … in number order.
std::vector<std::string> videoDevices()
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0 || name.size() == 5 ||
            !std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(std::stoi(name.substr(5)), entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [number, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

enum class Device { capture, other, denied, busy };

// Webcams also show metadata nodes that give no pictures; only capture nodes count.
Device probe(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return Device::denied;
        return errno == EBUSY ? Device::busy : Device::other;
    }
    v4l2_capability capability{};
    Device kind = Device::other;
    if (::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
        const auto caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                            : capability.capabilities;
        if (caps & V4L2_CAP_VIDEO_CAPTURE)
            kind = Device::capture;
    }
    ::close(fd);
    return kind;
}

}  // namespace

CameraSource::CameraSource()
{
    const std::vector<std::string> devices = videoDevices();
    bool denied = false;
    bool busy = false;
    for (const std::string& path : devices) {
        switch (probe(path)) {
        case Device::denied:
            denied = true;
            continue;
        case Device::busy:
            busy = true;
            continue;
        case Device::other:
            continue;
        case Device::capture:
            break;
        }
        cv::VideoCapture capture;
        if (capture.open(path, cv::CAP_V4L2)) {
            capture.set(cv::CAP_PROP_FRAME_WIDTH, 640);
            capture.set(cv::CAP_PROP_FRAME_HEIGHT, 480);
            // One buffer: a frame is taken only a few times a second, and
            // it should be a fresh one, not one queued long ago.
            capture.set(cv::CAP_PROP_BUFFERSIZE, 1);
            cv::Mat first;
            if (capture.read(first) && !first.empty()) {
                std::cerr << "detector: camera " << path << '\n';
                _capture = std::move(capture);
                return;
            }
        }
        // A capture device that opens but gives no picture is streaming to someone else.
        busy = true;
    }
    if (busy)
        throw DetectorError("Camera is busy — another program is using it");
    if (denied)
        throw DetectorError("No permission to use the camera");
    throw DetectorError("No camera found");
}

CameraSource::~CameraSource()
{
    _capture.release();
}

cv::Mat CameraSource::next()
{
    // The first grab may give the frame that waited in the buffer since the last call.
    cv::Mat frame;
    if (_capture.grab() && _capture.grab())
        _capture.retrieve(frame);
    return frame;
}
