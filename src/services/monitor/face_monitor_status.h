#pragma once

#include <QString>

// What the webcam monitor shows as its status.
namespace face_monitor_status {

inline const QString offline = QStringLiteral("Offline");
inline const QString located = QStringLiteral("Ready");
inline const QString notInstalled = QStringLiteral("Webcam monitor not installed");
inline const QString startingWebcam = QStringLiteral("Starting webcam…");
inline const QString monitoring = QStringLiteral("Monitoring…");
inline const QString phoneInHand = QStringLiteral("Phone in your hand");
inline const QString tooDark = QStringLiteral("Too dark to see — not judging");
inline const QString nobodyAtDesk = QStringLiteral("No one at the desk");
inline const QString stopped = QStringLiteral("Stopped");
inline const QString needsPython = QStringLiteral("Webcam monitor needs Python — see README");
inline const QString noUsableVideo = QStringLiteral("Webcam opened no usable video");
inline const QString webcamStopped = QStringLiteral("Webcam stopped");
inline const QString keepsStopping = QStringLiteral("Webcam keeps stopping");
inline const QString webcamError = QStringLiteral("Webcam error");
inline const QString noCamera = QStringLiteral("No camera found");

}  // namespace face_monitor_status
