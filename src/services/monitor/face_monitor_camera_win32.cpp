#include "services/monitor/face_monitor_camera.h"

namespace face_monitor_camera {

QString defaultDeviceFolder()
{
    return {};
}

std::optional<bool> cameraPresent(const QString&)
{
    // Windows lists cameras only through Media Foundation, which opens the
    // device class; the detector's own start says what it found instead.
    return std::nullopt;
}

} // namespace face_monitor_camera
