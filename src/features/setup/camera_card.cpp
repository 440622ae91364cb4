#include "features/setup/camera_card.h"

#include "data/settings.h"
#include "features/theme/app_theme.h"
#include "features/widgets/switch_row.h"
#include "features/widgets/title_with_subtitle.h"
#include "features/widgets/toggle_switch.h"
#include "services/monitor/face_monitor_status.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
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

QLabel* noteRow(QVBoxLayout* column, const QString& text, const char* name, QWidget* parent)
{
    auto* note = new QLabel(text, parent);
    note->setObjectName(QLatin1String(name));
    note->setAccessibleName(text);
    note->setWordWrap(true);
    note->setProperty("tone", QStringLiteral("error"));
    AppTheme::setTextStyle(note, TextStyle::bodySmall);
    column->addWidget(note);
    return note;
}

} // namespace

CameraCard::CameraCard(Settings& settings, WebcamReadiness readiness, QWidget* parent)
    : QFrame(parent), _settings(settings), _readiness(std::move(readiness))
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
    _noCamera = noteRow(column, face_monitor_status::noCamera, "noCameraNote", this);
    _phone = checkRow(column, QStringLiteral("Phone detection"), "phoneDetectionBox", this);
    _noModel = noteRow(column, phoneModelNeeded(_readiness.phoneModelMissingIn.value_or(QString())), "noPhoneModelNote",
                       this);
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
    _noCamera->setVisible(camera && _readiness.cameraFound == false);
    _noModel->setVisible(camera && _readiness.phoneModelMissingIn.has_value());
}
