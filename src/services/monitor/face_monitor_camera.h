#pragma once

#include <QString>

#include <optional>

// Whether this computer has a camera the detector could open.
namespace face_monitor_camera {

// Where the system lists its video devices.
QString defaultDeviceFolder();
// True or false when the system says; none where it cannot be told
// without opening a device, or when no folder is given.
std::optional<bool> cameraPresent(const QString& deviceFolder = defaultDeviceFolder());

} // namespace face_monitor_camera
