#include "services/monitor/face_monitor_camera.h"

#include <QDir>
#include <QFile>

namespace face_monitor_camera {

QString defaultDeviceFolder()
{
    return QStringLiteral("/sys/class/video4linux");
}

std::optional<bool> cameraPresent(const QString& deviceFolder)
{
    // Each camera has one node that delivers pictures (index 0) and may have
    // more for its metadata; a system without any has no such folder at all.
    if (deviceFolder.isEmpty())
        return std::nullopt;
    const QDir folder(deviceFolder);
    for (const QString& device : folder.entryList({QStringLiteral("video*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile index(folder.filePath(device + QStringLiteral("/index")));
        if (!index.open(QIODevice::ReadOnly) || index.readAll().trimmed() == "0")
            return true;
    }
    return false;
}

} // namespace face_monitor_camera
