#include "services/nubbo/agent_mood.h"

#include "data/settings.h"
#include "services/session/focus_session.h"
#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QStringList>

#include <chrono>

using namespace std::chrono;

namespace {

constexpr qsizetype subjectLimit = 40;
constexpr qsizetype subjectCut = 38;

// The subject as lines quote it: trimmed, and cut short when it is long.
QString subjectText(const QString& what)
{
    const QString subject = what.trimmed();
    if (subject.size() <= subjectLimit)
        return subject;
    QString cut = subject.left(subjectCut);
    // Never leave half of a character made of two UTF-16 units.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut + QStringLiteral("…");
}

// Text + " " + subject, or the text alone when there is no subject.
QString withSubject(const QString& text, const QString& subject)
{
    return subject.isEmpty() ? text : text + QLatin1Char(' ') + subject;
}

// Unlocks spent. While the session runs the guard holds its list, and every
// unlock spent is one fewer left; at the end the session keeps the count.
int unlocksUsed(const FocusSession& session)
{
    if (session.phase() == FocusPhase::done)
        return session.unlocksUsed();
    return Workspace::passesPerSession - session.unlocksLeft();
}

QString _pick(AgentMemory& memory, const QString& kind, const QStringList& lines)
{
    QHash<QString, QString>& picks = memory.picks();
    const auto kept = picks.constFind(kind);
    if (kept != picks.cend() && lines.contains(*kept))
        return *kept;
    const QString line = lines.at(qsizetype(memory.random().bounded(int(lines.size()))));
    picks.insert(kind, line);
    return line;
}

// Nubbo's reaction to a length being chosen; none for an ordinary length.
std::optional<AgentState> _onLength(int minutes, AgentMemory& memory)
{
    if (minutes >= 150) {
        const int longest = memory.longestFinished();
        return AgentState{AgentMood::amazed,
                          _pick(memory, QStringLiteral("huge"),
                                {QStringLiteral("Two and a half hours?!"), QStringLiteral("You are not serious."),
                                 QStringLiteral("That is most of an afternoon.")}),
                          longest > 0 && longest < minutes
                              ? QStringLiteral("Your longest yet is %1 minutes.").arg(longest)
                              : QStringLiteral("I will hold you to it.")};
    }
    if (minutes >= 90) {
        return AgentState{AgentMood::impressed,
                          _pick(memory, QStringLiteral("long"),
                                {QStringLiteral("Now we are talking."), QStringLiteral("Alright. Ambitious."),
                                 QStringLiteral("A proper sitting, then.")}),
                          QStringLiteral("Still only two unlocks, mind.")};
    }
    if (minutes >= 16)
        return std::nullopt;
    return AgentState{AgentMood::listening,
                      _pick(memory, QStringLiteral("short"),
                            {QStringLiteral("That is barely a warm-up."), QStringLiteral("Short one. Fine."),
                             QStringLiteral("We can do more than that.")}),
                      QStringLiteral("It still counts.")};
}

AgentState inSetup(AgentMemory& memory, std::optional<int> pendingMinutes)
{
    if (pendingMinutes) {
        if (auto reaction = _onLength(*pendingMinutes, memory))
            return *reaction;
    }
    const int count = memory.sessionsFinished();
    if (count == 0) {
        return {AgentMood::greeting, QStringLiteral("Right. What are we on?"),
                QStringLiteral("Pick a length and tell me what you're studying.")};
    }
    const QString detail = memory.lastContext().isEmpty() ? QStringLiteral("%1 sessions finished so far.").arg(count)
                                                          : QStringLiteral("Last time: ") + memory.lastContext() +
                                                                QStringLiteral(". %1 finished so far.").arg(count);
    return {AgentMood::greeting, QStringLiteral("Back again."), detail};
}

AgentState gettingReady(const FocusSession& session)
{
    const QString subject = subjectText(session.what());
    const QString headline = subject.isEmpty() ? QStringLiteral("Open what you need.")
                                               : QStringLiteral("Open what you need for ") + subject + QLatin1Char('.');
    const qsizetype allowed = session.allowed().size();
    const QString detail = allowed == 0 ? QStringLiteral("I'm writing down everything you open.")
                                        : QStringLiteral("Got %1 %2 on the list.")
                                              .arg(allowed)
                                              .arg(allowed == 1 ? QStringLiteral("thing") : QStringLiteral("things"));
    return {AgentMood::gettingReady, headline, detail};
}

AgentState locked(const FocusSession& session, const AgentMemory& memory)
{
    if (session.awaySince())
        return {AgentMood::away, QStringLiteral("Where did you go?"), QStringLiteral("The clock is still running.")};
    if (session.phoneJustSeen()) {
        const int events = session.phoneEvents();
        return {AgentMood::phone, QStringLiteral("Put it down."),
                events == 1 ? QStringLiteral("I saw the phone.") : QStringLiteral("That's %1 times now.").arg(events)};
    }
    if (const auto& title = memory.currentIntruder()) {
        return {AgentMood::suspicious, QStringLiteral("Is ") + *title + QStringLiteral(" the work?"),
                QStringLiteral("It wasn't on the list.")};
    }
    const auto minutesLeft = duration_cast<minutes>(session.left()).count();
    if (minutesLeft <= 5) {
        return {AgentMood::cheering, QStringLiteral("Nearly there."),
                QStringLiteral("%1 min — don't stop now.").arg(minutesLeft + 1)};
    }
    const QString subject = subjectText(session.what());
    const int used = unlocksUsed(session);
    if (session.progress() > 0.5 && used == 0 && session.phoneEvents() == 0) {
        return {AgentMood::deepFocus, QStringLiteral("This is going well."),
                withSubject(QStringLiteral("Half way, nothing has pulled you off"), subject) + QLatin1Char('.')};
    }
    if (used == 0) {
        return {AgentMood::locked,
                subject.isEmpty() ? QStringLiteral("Locked.") : QStringLiteral("Locked. ") + subject + QLatin1Char('.'),
                QStringLiteral("Everything else has to ask me.")};
    }
    if (session.unlocksLeft() != 0)
        return {AgentMood::locked, QStringLiteral("One unlock left."), QStringLiteral("Spend it carefully.")};
    return {AgentMood::locked, QStringLiteral("No unlocks left."),
            QStringLiteral("From here it's the work or nothing.")};
}

AgentState done(const FocusSession& session, const AgentMemory& memory)
{
    const auto& startedAt = session.startedAt();
    const qint64 sat = startedAt ? std::max<qint64>(0, startedAt->secsTo(memory.clock().now()) / 60) : 0;
    // Against the planned length: a halved session stopped early.
    const int planned = session.minutes();
    const bool clean = session.phoneEvents() == 0 && unlocksUsed(session) == 0 &&
                       session.awayTotal() == FocusSession::Duration::zero();
    if (sat >= planned && clean)
        return {AgentMood::proud, QStringLiteral("Clean run."),
                QStringLiteral("%1 minutes, nothing got through.").arg(sat)};
    if (sat < planned)
        return {AgentMood::sad, QStringLiteral("You stopped early."),
                QStringLiteral("%1 of %2 minutes.").arg(sat).arg(planned)};
    const QString subject = subjectText(session.what());
    return {AgentMood::proud, QStringLiteral("You finished it."),
            subject.isEmpty() ? QStringLiteral("%1 minutes.").arg(sat)
                              : QStringLiteral("%1 minutes on ").arg(sat) + subject + QLatin1Char('.')};
}

}  // namespace

AgentMemory::AgentMemory(QString lastContext, int longestFinished, int sessionsFinished, const Clock& clock)
    : _lastContext(std::move(lastContext)), _longestFinished(longestFinished), _sessionsFinished(sessionsFinished),
      _clock(clock)
{
}

void AgentMemory::refresh(Settings& settings)
{
    _sessionsFinished = settings.sessionsFinished();
    _lastContext = settings.lastContext();
    _longestFinished = settings.longestFinished();
}

AgentState readAgent(const FocusSession& session, AgentMemory& memory, std::optional<int> pendingMinutes)
{
    switch (session.phase()) {
    case FocusPhase::setup:
        return inSetup(memory, pendingMinutes);
    case FocusPhase::gettingReady:
        return gettingReady(session);
    case FocusPhase::locked:
        return locked(session, memory);
    case FocusPhase::done:
        return done(session, memory);
    }
    return inSetup(memory, pendingMinutes);
}

QString agentAsks(const WorkItem& item)
{
    if (item.kind() == ItemKind::video)
        return QStringLiteral("This video — part of the work?");
    return QStringLiteral("Is ") + item.title() + QStringLiteral(" part of this?");
}
