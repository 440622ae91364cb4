/*
 * Session changes arrive through a Qt signal, while the guard and the camera call
 * std::function-style slots that this object fills and later clears. Phase changes pick the
 * one-off sounds for start and completion. Phone sightings go to the session first, and its answer
 * decides whether the alarm starts; a pause, the done phase, a lowered phone or low light stops
 * it.
 */
#include "services/nubbo/nubbo_director.h"

#include "data/settings.h"
#include "services/monitor/face_monitor_service.h"
#include "services/nubbo/nubbo_voice.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

NubboDirector::NubboDirector(FocusSession& session, Settings& settings, NubboVoice& voice, WorkspaceGuard* guard,
                             FaceMonitorService* camera, QObject* parent)
    : QObject(parent), _session(session), _settings(settings), _voice(voice), _guard(guard), _camera(camera)
{
    _sessionConnection = connect(&_session, &FocusSession::changed, this, &NubboDirector::_onSession);
    if (_guard)
        _guard->onCaught = [this] { _caught(); };
    if (_camera) {
        _camera->onPhoneUp = [this](const QString& status) { _phoneUp(status); };
        _camera->onPhoneDown = [this] { _phoneDown(); };
        _camera->onLowLight = [this](bool dark) { _lowLight(dark); };
    }
}

NubboDirector::~NubboDirector()
{
    dispose();
}

void NubboDirector::dispose()
{
    disconnect(_sessionConnection);
    if (_guard)
        _guard->onCaught = nullptr;
    if (_camera) {
        _camera->onPhoneUp = nullptr;
        _camera->onPhoneDown = nullptr;
        _camera->onLowLight = nullptr;
    }
    // Cleared so that a second call, such as the destructor's after an explicit dispose, skips
    // both objects, which may be gone by then.
    _guard = nullptr;
    _camera = nullptr;
}

void NubboDirector::_onSession()
{
    const FocusPhase phase = _session.phase();
    // The signal can come without a phase change, so only a difference goes on. An empty
    // _lastPhase differs from every phase: if the first notification already says locked, previous
    // is empty and no start sound plays.
    if (_lastPhase != phase) {
        const std::optional<FocusPhase> previous = _lastPhase;
        _lastPhase = phase;
        _phaseChanged(phase, previous);
    }
    if (_session.paused())
        _voice.alarmOff();
}

void NubboDirector::_phaseChanged(FocusPhase now, std::optional<FocusPhase> previous)
{
    switch (now) {
    case FocusPhase::setup:
    case FocusPhase::gettingReady:
        break;
    case FocusPhase::locked:
        // Only a fresh lock: a session resumed after a restart comes straight
        // from setup and starts silently.
        if (previous == FocusPhase::gettingReady)
            _voice.play(QStringLiteral("start"));
        break;
    case FocusPhase::done:
        _voice.alarmOff();
        // The clock ran out (halved sessions too); a quit plays nothing.
        if (_session.finished())
            _voice.play(QStringLiteral("complete"));
        break;
    }
}

void NubboDirector::_caught()
{
    if (!_session.paused())
        _voice.play(QStringLiteral("caught"));
}

void NubboDirector::_phoneUp(const QString& /*status*/)
{
    // The session decides whether this counts (locked, not paused, phone
    // detection on, not already up); the alarm follows its answer.
    _session.phoneSeen();
    // Asked only after phoneSeen, so that the answer takes in this sighting.
    if (_session.phoneJustSeen() && _settings.phoneDetection())
        _voice.alarmOn();
}

void NubboDirector::_phoneDown()
{
    _voice.alarmOff();
    _session.phoneGone();
}

void NubboDirector::_lowLight(bool dark)
{
    // Only the turn to dark matters: it ends the sighting as a lowered phone would, and returning
    // light does not restart the alarm.
    if (!dark)
        return;
    _voice.alarmOff();
    _session.phoneGone();
}
