// The session engine's writes of the running session's row, and how they
// catch up once the store takes writes again.
#include "services/session/focus_session.h"

#include "data/store.h"
#include "services/session/session_time.h"

#include <nlohmann/json.hpp>

#include <array>

using session_time::wholeSeconds;

void FocusSession::_heartbeat()
{
    saveWorkspace();
    if (!_sessionId)
        return;
    // Drift folded in since the timer was saved moved the deadline, which a
    // plain heartbeat would leave behind in the row.
    if (_deadline != _savedDeadline) {
        _saveTimer();
        return;
    }
    _writes.writeRow([this] { _store.heartbeat(*_sessionId, wholeSeconds(_pausedTotal)); });
}

void FocusSession::_saveTimer()
{
    if (!_sessionId || !_deadline)
        return;
    _writes.writeRow([this] { _storeTimer(); });
}

void FocusSession::saveWorkspace()
{
    const Workspace* workspace = _workspace();
    if (!_sessionId || !workspace)
        return;
    _writes.writeRow([this, workspace] { _storeWorkspace(*workspace); });
}

void FocusSession::_storeTimer()
{
    _store.saveTimer(*_sessionId, _clockMinutes, *_deadline, _pauseReason, _pausedAt, wholeSeconds(_pausedTotal));
    _savedDeadline = _deadline;
}

void FocusSession::_storeWorkspace(const Workspace& workspace)
{
    const std::array<QString, 3> lists = _listTexts(workspace);
    _store.saveWorkspace(*_sessionId, lists[0], lists[1], lists[2], workspace.unlocksUsed());
}

std::array<QString, 3> FocusSession::_listTexts(const Workspace& workspace) const
{
    return {workspace.allowedJson(), encodeTextMap(_guard->kept()), workspace.pathsJson()};
}

const Workspace* FocusSession::_workspace() const
{
    return _guard ? _guard->workspace() : nullptr;
}

std::optional<SessionFacts> FocusSession::facts() const
{
    if (_phase != FocusPhase::locked || !_sessionId || !_startedAt || !_deadline)
        return std::nullopt;
    SessionFacts facts;
    facts.id = *_sessionId;
    facts.startedMs = _startedAt->toMSecsSinceEpoch();
    facts.deadlineMs = _deadline->toMSecsSinceEpoch();
    facts.plannedMinutes = _minutes;
    facts.clockMinutes = _clockMinutes;
    facts.pausedSeconds = wholeSeconds(_pausedTotal);
    if (_pausedAt)
        facts.pauseStartedMs = _pausedAt->toMSecsSinceEpoch();
    facts.pauseReason = _pauseReason;
    if (const Workspace* workspace = _workspace()) {
        facts.allowedJson = workspace->allowedJson();
        facts.unlocksUsed = workspace->unlocksUsed();
    }
    facts.context = _what;
    facts.why = _why;
    nlohmann::ordered_json objectives = nlohmann::ordered_json::array();
    for (const QString& objective : _objectives)
        objectives.push_back(objective.toStdString());
    facts.objectivesJson = QString::fromStdString(objectives.dump());
    return facts;
}

void FocusSession::retrySaving()
{
    if (!_writes.cannotSave())
        return;
    // While the store refused, the running row was not written: now it is, whole.
    if (_writes.rowBehind() && _phase == FocusPhase::locked && _sessionId && _deadline) {
        try {
            _storeTimer();
            if (const Workspace* workspace = _workspace())
                _storeWorkspace(*workspace);
        } catch (const StoreError&) {
            return;
        }
    }
    // After a stop the end's own write carries the row's last state.
    if (_writes.catchUp())
        Q_EMIT changed();
}
