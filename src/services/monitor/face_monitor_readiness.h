#pragma once

#include "core/app_paths.h"
#include "services/monitor/face_monitor_camera.h"

#include <QString>

#include <optional>

// What the webcam monitor will be able to do on this computer, said before a
// session so the user learns it where the switches are, not from the log.
struct WebcamReadiness {
    // False when the computer has no camera; none when it cannot tell.
    std::optional<bool> cameraFound;
    // The detector's folder when the detector is there but has no phone
    // model in it: phone detection cannot run.
    std::optional<QString> phoneModelMissingIn;
};

WebcamReadiness webcamReadiness(const ProjectFileSearch& search = ProjectFileSearch::current(),
                                const QString& deviceFolder = face_monitor_camera::defaultDeviceFolder());
// Whether `folder` holds a phone model in one of the forms the detector reads.
bool holdsPhoneModel(const QString& folder);
// What the webcam card says for a missing phone model.
QString phoneModelNeeded(const QString& folder);
