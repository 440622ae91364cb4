#include "features/setup/camera_card.h"

#include "data/settings.h"
#include "features/widgets/switch_row.h"
#include "features/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

QCheckBox* checkRow(QVBoxLayout* column, const QString& title, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(title);
    column->addWidget(box);
    return box;
}

} // namespace

CameraCard::CameraCard(Settings& settings, QWidget* parent) : QFrame(parent), _settings(settings)
{
    setObjectName(QStringLiteral("cameraCard"));
    setProperty("surface", "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    _sounds = switchRow(column, QStringLiteral("Sounds"),
                        QStringLiteral("Start, phone, something not on the list, and finish"), "soundsSwitch", this);
    _camera = switchRow(column, QStringLiteral("Webcam monitor"), QStringLiteral("Phone in frame, nobody at the desk"),
                        "cameraSwitch", this);
    _phone = checkRow(column, QStringLiteral("Phone detection"), "phoneDetectionBox", this);
    _absence = checkRow(column, QStringLiteral("Absence detection"), "absenceDetectionBox", this);

    _sounds->setChecked(_settings.soundEnabled());
    _camera->setChecked(_settings.cameraEnabled());
    _phone->setChecked(_settings.phoneDetection());
    _absence->setChecked(_settings.absenceDetection());
    _showDetections();

    connect(_sounds, &ToggleSwitch::toggled, this, [this](bool on) { _settings.setSoundEnabled(on); });
    connect(_camera, &ToggleSwitch::toggled, this, [this](bool on) {
        _settings.setCameraEnabled(on);
        _showDetections();
    });
    connect(_phone, &QCheckBox::toggled, this, [this](bool on) { _settings.setPhoneDetection(on); });
    connect(_absence, &QCheckBox::toggled, this, [this](bool on) { _settings.setAbsenceDetection(on); });
}

void CameraCard::_showDetections()
{
    const bool camera = _camera->isChecked();
    _phone->setVisible(camera);
    _absence->setVisible(camera);
}
