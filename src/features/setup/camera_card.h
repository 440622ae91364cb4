#pragma once

#include <QFrame>

class QCheckBox;
class Settings;
class ToggleSwitch;

// Sounds and the webcam monitor with its two detections; every row writes its
// setting the moment it changes.
class CameraCard : public QFrame {
    Q_OBJECT
public:
    explicit CameraCard(Settings& settings, QWidget* parent = nullptr);

private:
    void _showDetections();

    Settings& _settings;
    ToggleSwitch* _sounds;
    ToggleSwitch* _camera;
    QCheckBox* _phone;
    QCheckBox* _absence;
};
