#pragma once

#include "core/clock.h"
#include "services/monitor/window_tracker.h"
#include "services/session/session_guard.h"
#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"
#include "services/workspace/workspace_guard_actions.h"
#include "services/workspace/workspace_guard_candidates.h"
#include "services/workspace/workspace_guard_desktop.h"
#include "services/workspace/workspace_guard_gathering.h"
#include "services/workspace/workspace_guard_question.h"
#include "services/workspace/workspace_guard_sightings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ExtensionLink;

enum class GuardPhase { off, gettingReady, locked };

// The running pass with the least time left, as the pass bar shows it.
struct RunningPass {
    QString label;
    std::chrono::milliseconds left{0};
    // Share of the pass still left, 0.0 to 1.0.
    double share = 0.0;
};

// Keeps a session to its list. While the user gets ready it gathers what is
// open onto the list (and holds suspicious things back); once locked it
// checks every second that nothing else is open, asks about the first
// newcomer and puts the others away. Windows are only ever minimised; tabs
// are closed through the browser add-on.
class WorkspaceGuard : public QObject, public SessionGuard {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTickPeriod{1000};
    static constexpr std::chrono::milliseconds defaultQuestionLimit{60'000};
    // Unbroken sightings a tentative candidate needs before it is acted on.
    static constexpr std::chrono::seconds tentativeAfter{6};
    // How long a question, close or pass end about an item stands.
    static constexpr std::chrono::seconds decisionStands{600};
    static constexpr int longestPassMinutes = 10;

    using AnswerDone = GuardQuestion::AnswerDone;

    WorkspaceGuard(ExtensionLink& link, const Clock& clock = SystemClock::instance(), GuardDesktop desktop = {},
                   std::chrono::milliseconds tickPeriod = defaultTickPeriod,
                   std::chrono::milliseconds questionLimit = defaultQuestionLimit, QObject* parent = nullptr);
    ~WorkspaceGuard() override;

    // Host callbacks; each may be left empty.
    // Asks the user about an intruder and calls back once with the answer,
    // or with nothing when there is no useful answer.
    std::function<void(const Intruder&, AnswerDone)> askUser;
    // False while the host shows a dialog of its own or is closing.
    std::function<bool()> mayAsk;
    // What the open question is about has gone: the host takes the question
    // down; an answer it still gives is ignored.
    std::function<void()> withdrawQuestion;
    // Something was caught for the first time this session.
    std::function<void()> onCaught;
    std::function<void(const WorkItem&, int minutes)> onPassGranted;
    std::function<void(const WorkItem&, const QString& reason)> onKept;

    void startGettingReady(const QString& context) override;
    void lockIn() override;
    void resumeLocked(const Workspace& workspace, const QString& context, const TextMap& kept) override;
    void stop() override;

    // Adds an item held back from the list to the work, with the user's
    // reason; false when there is no session or the reason is too thin.
    bool justify(const WorkItem& item, const QString& reason);
    // Takes an item off the list for the rest of the session.
    void drop(const WorkItem& item);
    // The candidates on screen now: windows front to back, then tabs.
    std::vector<Intruder> onScreen();
    // One tick: gathers while getting ready, guards while locked.
    void check(const QDateTime& now);
    // Stops the timer.
    void dispose();

    GuardPhase phase() const { return _phase; }
    const Workspace* workspace() const override { return _workspace ? &*_workspace : nullptr; }
    const QString& context() const { return _context; }
    const TextMap& kept() const override { return _kept; }
    const QList<WorkItem>& allowedItems() const override { return _allowedItems; }
    const QList<WorkItem>& notOnListItems() const { return _notOnListItems; }
    // While getting ready: the browsers with windows open that no add-on
    // speaks for, though one could (their tabs cannot be told apart).
    const QStringList& browsersWithoutAddon() const { return _browsersWithoutAddon; }
    bool asking() const { return _asking; }
    int passesLeft() const override;
    std::optional<RunningPass> shortestPass(const QDateTime& now) const;

signals:
    void changed();

private:
    // What the end of a pass closed this tick: it needs no second close.
    struct ClosedNow {
        QSet<qint64> tabs;
        QSet<WindowHandle> windows;
        bool contains(const Intruder& candidate) const;
    };
    // Each window on screen with the item it shows.
    using ShownPairs = QSet<std::pair<WindowHandle, QString>>;

    GuardCandidates::Look _look(const GuardScreen& screen) const;
    void _gather(const QDateTime& now);
    bool _publish(const std::vector<Intruder>* candidates = nullptr, const GuardScreen* screen = nullptr);
    void _setKept(const QString& id, const QString& reason);
    void _restartTimer();

    // The locked tick, step by step.
    void _enforceTick(const QDateTime& now);
    void _withdrawQuestionAboutGone(const GuardScreen& screen);
    void _forgetIntrudersGone(const GuardScreen& screen, const GuardCandidates::Look& look);
    ClosedNow _endExpiredPasses(const std::vector<Intruder>& candidates, const QDateTime& now);
    ShownPairs _addRememberedIntruders(std::vector<Intruder>& candidates) const;
    std::vector<const Intruder*> _needingAction(const std::vector<Intruder>& candidates, const QDateTime& now);
    void _act(const std::vector<const Intruder*>& needed, const std::optional<WindowInfo>& active,
              const ClosedNow& closedNow, const ShownPairs& shownPairs, const QDateTime& now);
    bool _decisionStands(const Intruder& candidate, const QString& key, const std::optional<WindowInfo>& active,
                         const ClosedNow& closedNow, const QDateTime& now);
    void _askAbout(const Intruder& candidate, const QString& key, const QDateTime& now);
    void _keepAway(const Intruder& candidate, const ShownPairs& shownPairs, bool askedThisTick);
    void _forgetIntruder(WindowHandle handle);

    // Closes the candidate and starts the item's ten quiet minutes.
    void _close(const Intruder& candidate, const QString& reason, const QDateTime& now);

    // The question and its answer.
    void _ask(const Intruder& candidate);
    bool _hostMayAsk();
    void _onAnswer(const Intruder& candidate, const std::optional<PermissionAnswer>& answer, quint64 generation);
    std::optional<QString> _addToWork(const WorkItem& item, const PermissionAnswer& answer);
    std::optional<QString> _grantPass(const WorkItem& item, const PermissionAnswer& answer, const QDateTime& now);
    void _setAsking(bool asking);
    void _followAddon();

    const Clock& _clock;
    GuardActions _actions;
    GuardQuestion _question;
    QTimer _timer;
    GuardCandidates _candidates;
    LostAddon _lostAddon;
    const ExtensionLink& _link;
    GuardGathering _gathering;
    GuardSightings _sightings{tentativeAfter};

    std::optional<Workspace> _workspace;
    // Changes whenever a session's list is replaced or dropped, so an answer
    // that arrives afterwards knows it belongs to an earlier session.
    quint64 _generation = 0;
    GuardPhase _phase = GuardPhase::off;
    QString _context;
    TextMap _kept;
    QList<WorkItem> _allowedItems;
    QList<WorkItem> _notOnListItems;
    QStringList _browsersWithoutAddon;
    bool _asking = false;
    std::optional<qint64> _askedTab;
    QString _askedKey;
    QHash<QString, QDateTime> _decidedAt;
    QSet<QString> _caughtKeys;
    // Windows put away while they could not be asked about, in the order
    // they were caught, to be asked about later.
    std::vector<Intruder> _intruders;
};
