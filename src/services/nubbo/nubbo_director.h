#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <optional>

class FaceMonitorService;
class FocusSession;
class NubboVoice;
class Settings;
class WorkspaceGuard;
enum class FocusPhase;

// Turns what happens in a session into Nubbo's sounds: "start" when a lock
// begins, "caught" when something off the list is caught, the looping alarm
// while a phone is in hand, and "complete" when the clock runs out. It also
// passes the webcam's phone sightings on to the session.
class NubboDirector final : public QObject {
    Q_OBJECT
public:
    // Listens to the session and installs its reactions as the guard's
    // onCaught and the webcam monitor's onPhoneUp, onPhoneDown and
    // onLowLight. The guard and the monitor may be absent; whichever are
    // given must outlive the director or see it disposed first.
    NubboDirector(FocusSession& session, Settings& settings, NubboVoice& voice, WorkspaceGuard* guard,
                  FaceMonitorService* camera, QObject* parent = nullptr);
    ~NubboDirector() override;

    // Stops listening and takes the four callbacks back out.
    void dispose();

private:
    void _onSession();
    void _phaseChanged(FocusPhase now, std::optional<FocusPhase> previous);
    void _caught();
    void _phoneUp(const QString& status);
    void _phoneDown();
    void _lowLight(bool dark);

    FocusSession& _session;
    Settings& _settings;
    NubboVoice& _voice;
    WorkspaceGuard* _guard;
    FaceMonitorService* _camera;
    QMetaObject::Connection _sessionConnection;
    // The phase at the last session notification; none before the first.
    std::optional<FocusPhase> _lastPhase;
};
