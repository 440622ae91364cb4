#pragma once

#include "core/clock.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <optional>

// Nubbo's fifteen moods. The order is fixed, and the names are part of what the
// phone reads, so neither changes without the phone app changing too.
enum class AgentMood {
    greeting,
    listening,
    gettingReady,
    locked,
    deepFocus,
    suspicious,
    phone,
    away,
    cheering,
    proud,
    sad,
    impressed,
    amazed,
    assuring,
    moonwalk,
};

// Every mood in declaration order.
inline constexpr std::array<AgentMood, 15> allAgentMoods = {
    AgentMood::greeting,  AgentMood::listening, AgentMood::gettingReady, AgentMood::locked,
    AgentMood::deepFocus, AgentMood::suspicious, AgentMood::phone,       AgentMood::away,
    AgentMood::cheering,  AgentMood::proud,      AgentMood::sad,         AgentMood::impressed,
    AgentMood::amazed,    AgentMood::assuring,   AgentMood::moonwalk,
};

// The mood's member name, exactly as the phone receives it.
inline QString agentMoodName(AgentMood mood)
{
    switch (mood) {
    case AgentMood::greeting: return QStringLiteral("greeting");
    case AgentMood::listening: return QStringLiteral("listening");
    case AgentMood::gettingReady: return QStringLiteral("gettingReady");
    case AgentMood::locked: return QStringLiteral("locked");
    case AgentMood::deepFocus: return QStringLiteral("deepFocus");
    case AgentMood::suspicious: return QStringLiteral("suspicious");
    case AgentMood::phone: return QStringLiteral("phone");
    case AgentMood::away: return QStringLiteral("away");
    case AgentMood::cheering: return QStringLiteral("cheering");
    case AgentMood::proud: return QStringLiteral("proud");
    case AgentMood::sad: return QStringLiteral("sad");
    case AgentMood::impressed: return QStringLiteral("impressed");
    case AgentMood::amazed: return QStringLiteral("amazed");
    case AgentMood::assuring: return QStringLiteral("assuring");
    case AgentMood::moonwalk: return QStringLiteral("moonwalk");
    }
    return {};
}

// What Nubbo shows at one moment: a mood and two lines, the headline above the
// smaller detail.
struct AgentState {
    AgentMood mood;
    QString headline;
    QString detail;

    bool operator==(const AgentState&) const = default;
};

class FocusSession;
class Settings;
class WorkItem;

// What Nubbo remembers during a run: a little about earlier sessions, the item
// the user is being asked about right now, and the line it picked for each
// kind of length, so a line does not change every time a screen redraws.
class AgentMemory {
public:
    // The three values come from the "last_context", "longest_finished" and
    // "sessions_finished" settings. `clock` is the one the session runs on.
    AgentMemory(QString lastContext, int longestFinished, int sessionsFinished,
                const Clock& clock = SystemClock::instance());

    // Before the next session: the finished session has updated the settings.
    void refresh(Settings& settings);

    // The unlock question about an item opens, and closes (whatever the answer).
    void sawIntruder(const QString& title) { _currentIntruder = title; }
    void clearIntruder() { _currentIntruder.reset(); }

    const QString& lastContext() const { return _lastContext; }
    int longestFinished() const { return _longestFinished; }
    int sessionsFinished() const { return _sessionsFinished; }
    const std::optional<QString>& currentIntruder() const { return _currentIntruder; }
    const Clock& clock() const { return _clock; }

    // The line last chosen for each kind of length ("short", "long", "huge").
    // Never cleared during a run.
    QHash<QString, QString>& picks() { return _picks; }
    // Only chooses lines: a plain generator seeded by the system, not by us.
    QRandomGenerator& random() { return _random; }

private:
    QString _lastContext;
    int _longestFinished;
    int _sessionsFinished;
    const Clock& _clock;
    std::optional<QString> _currentIntruder;
    QHash<QString, QString> _picks;
    QRandomGenerator _random = QRandomGenerator::securelySeeded();
};

// Nubbo's mood and lines for the session as it is now. `pendingMinutes` is the
// length the user is choosing on the setup screen, when there is one. Reading
// it as often as a screen redraws gives the same answer every time.
AgentState readAgent(const FocusSession& session, AgentMemory& memory,
                     std::optional<int> pendingMinutes = std::nullopt);

// The headline of the unlock question about an item.
QString agentAsks(const WorkItem& item);
