#pragma once

#include "services/monitor/face_monitor_readiness.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class Settings;
class ToggleSwitch;

// Sounds and the webcam monitor with its two detections; every row writes its
// setting the moment it changes. What cannot work here (no camera, no phone
// model) is said under the row it concerns.
class CameraCard : public QFrame {
    Q_OBJECT
public:
    explicit CameraCard(Settings& settings, WebcamReadiness readiness = {}, QWidget* parent = nullptr);

private:
    void _showDetections();

    Settings& _settings;
    const WebcamReadiness _readiness;
    ToggleSwitch* _sounds;
    ToggleSwitch* _camera;
    QCheckBox* _phone;
    QCheckBox* _absence;
    QLabel* _noCamera;
    QLabel* _noModel;
};
