#include "services/monitor/face_monitor_readiness.h"

#include <QDir>
#include <QFileInfo>

bool holdsPhoneModel(const QString& folder)
{
    // The detector's own search, in its order: ONNX, Darknet, TensorFlow.
    const QDir dir(folder);
    const auto has = [&dir](const char* name) { return QFileInfo(dir.filePath(QLatin1String(name))).isFile(); };
    return has("phone_model.onnx") || (has("phone_model.cfg") && has("phone_model.weights")) || has("phone_model.pb");
}

QString phoneModelNeeded(const QString& folder)
{
    return QStringLiteral("Phone detection needs a model file: see How to. Put phone_model.onnx in %1")
        .arg(QDir::toNativeSeparators(folder));
}

WebcamReadiness webcamReadiness(const ProjectFileSearch& search, const QString& deviceFolder)
{
    WebcamReadiness readiness{.cameraFound = face_monitor_camera::cameraPresent(deviceFolder)};
    // The script detector reads no model; only the built one does.
    if (const std::optional<QString> detector = findSidecarExe(search)) {
        const QString folder = QFileInfo(*detector).absolutePath();
        if (!holdsPhoneModel(folder))
            readiness.phoneModelMissingIn = folder;
    }
    return readiness;
}
