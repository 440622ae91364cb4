#include "services/nubbo/mood_forwarder.h"

#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"

MoodForwarder::MoodForwarder(FocusSession& session, AgentMemory& memory, SetMood setMood)
    : _session(session), _memory(memory), _setMood(std::move(setMood))
{
    _connection = QObject::connect(&_session, &FocusSession::changed, [this] { _shareFace(); });
}

MoodForwarder::~MoodForwarder()
{
    // The lambda captures this without a context object, so Qt would not drop the connection by
    // itself.
    QObject::disconnect(_connection);
}

void MoodForwarder::_shareFace()
{
    const FocusPhase phase = _session.phase();
    if (phase != FocusPhase::gettingReady && phase != FocusPhase::locked)
        return;
    if (_setMood)
        _setMood(agentMoodName(readAgent(_session, _memory).mood));
}
