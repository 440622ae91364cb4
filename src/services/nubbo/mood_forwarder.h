#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class AgentMemory;
class FocusSession;

// Keeps the phone told of Nubbo's mood: on every session notification while
// the session is getting ready or locked, the mood's name goes to `setMood`
// (the phone link's). Nothing is sent in setup or done. Stops when destroyed.
class MoodForwarder {
public:
    using SetMood = std::function<void(const QString& mood)>;

    MoodForwarder(FocusSession& session, AgentMemory& memory, SetMood setMood);
    ~MoodForwarder();
    MoodForwarder(const MoodForwarder&) = delete;
    MoodForwarder& operator=(const MoodForwarder&) = delete;

private:
    void _shareFace();

    FocusSession& _session;
    AgentMemory& _memory;
    SetMood _setMood;
    QMetaObject::Connection _connection;
};
