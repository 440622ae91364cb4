#pragma once

#include "core/clock.h"
#include "services/monitor/window_tracker.h"
#include "services/session/session_guard.h"
#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ExtensionLink;

enum class GuardPhase { off, gettingReady, locked };

// One candidate seen on screen: a window (by handle) or a browser tab (by the
// add-on's tab id), never both.
struct Intruder {
    WorkItem item;
    std::optional<qint64> tabId;
    std::optional<WindowHandle> handle;
    // Acted on only after it has been seen for a few seconds in a row: what it
    // is cannot be told for sure from one sighting.
    bool tentative = false;
};

// The user's answer to one question about an intruder.
struct PermissionAnswer {
    // Length of the pass asked for; 0 means no pass.
    int minutes = 0;
    // Why the item is part of the work (only with addToWork).
    std::optional<QString> reason;
    bool addToWork = false;
};

// The running pass with the least time left, as the pass bar shows it.
struct RunningPass {
    QString label;
    std::chrono::milliseconds left{0};
    // Share of the pass still left, 0.0 to 1.0.
    double share = 0.0;
};

// The guard's view of the desktop. An operation left empty is served by the
// window tracker of this desktop system, made the first time one is needed.
struct GuardDesktop {
    std::function<std::optional<WindowInfo>()> activeWindow;
    std::function<QList<WindowInfo>()> allWindows;
    std::function<void(WindowHandle)> minimize;
    std::function<void(WindowHandle)> restore;
};

// Process name to browser display name; a process is a browser exactly when
// it is a key here.
const QHash<QString, QString>& browserNames();
// Programs that run other programs, so their process name says nothing about
// what a window of theirs is. Versioned interpreters ("python3.11") count too.
const QSet<QString>& hostProcesses();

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

    using AnswerDone = std::function<void(std::optional<PermissionAnswer>)>;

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
    bool asking() const { return _asking; }
    int passesLeft() const override;
    std::optional<RunningPass> shortestPass(const QDateTime& now) const;

signals:
    void changed();

private:
    // What one look at the screen needs to know once, not per window.
    struct Look {
        QDateTime now;
        bool addonConnected = false;
        bool wholeBrowserAllowed = false;
    };

    GuardDesktop& _desktop();
    bool _addonCovers(const QString& proc) const;
    bool _wholeBrowserAllowed() const;
    bool _matchesATab(const QString& proc, const QString& title) const;
    Look _look(const QDateTime& now) const;
    std::vector<Intruder> _itemsFor(const WindowInfo& window, const Look& look) const;
    std::vector<Intruder> _onScreen(const std::vector<const WindowInfo*>& windows, const Look& look);
    std::optional<WorkItem> _tabItem(const QString& url, const QString& title);
    bool _isSuspect(const WorkItem& item) const;
    // Notes a tentative candidate as seen now (into `seen`); true once its
    // unbroken run of sightings has lasted `tentativeAfter`.
    bool _seenLongEnough(const QString& id, const QDateTime& now, QSet<QString>& seen);
    void _forgetWindowsSeenAtLast(const std::vector<Intruder>& candidates);
    void _collect(const QDateTime& now);
    bool _publish(const std::vector<Intruder>* candidates = nullptr);
    void _lock(const QDateTime& now);
    bool _inFront(const Intruder& candidate, const std::optional<WindowInfo>& active) const;
    void _putAway(const Intruder& candidate);
    void _holdBack(qint64 tabId);
    void _close(const Intruder& candidate, const QString& reason, const QDateTime& now);
    void _ask(const Intruder& candidate);
    bool _hostMayAsk();
    void _onAnswer(const Intruder& candidate, const std::optional<PermissionAnswer>& answer, quint64 generation);
    void _setAsking(bool asking);
    void _setKept(const QString& id, const QString& reason);
    void _forgetIntruder(WindowHandle handle);
    void _restartTimer();

    ExtensionLink& _link;
    const Clock& _clock;
    GuardDesktop _ops;
    std::unique_ptr<WindowTracker> _tracker;
    const std::chrono::milliseconds _questionLimit;
    QTimer _timer;

    std::optional<Workspace> _workspace;
    // Changes whenever a session's list is replaced or dropped, so an answer
    // that arrives afterwards knows it belongs to an earlier session.
    quint64 _generation = 0;
    GuardPhase _phase = GuardPhase::off;
    QString _context;
    QSet<QString> _contextWords;
    TextMap _kept;
    QList<WorkItem> _allowedItems;
    QList<WorkItem> _notOnListItems;
    std::vector<WorkItem> _notOnList;
    QSet<QString> _notOnListIds;
    QSet<QString> _dropped;
    bool _asking = false;
    std::optional<qint64> _askedTab;
    QHash<QString, QDateTime> _decidedAt;
    QSet<QString> _caughtKeys;
    // Windows put away while they could not be asked about, in the order
    // they were caught, to be asked about later.
    std::vector<Intruder> _intruders;
    QHash<QString, QDateTime> _firstSeen;
    // Tabs closed because a dialog was open, until the add-on reports them gone.
    QSet<qint64> _heldBackTabs;
    // Each tab's item by address and title: the same tabs are read every
    // second, and reading an address is the dearest step of a tick.
    static constexpr qsizetype maxRememberedTabs = 4096;
    QHash<QString, std::optional<WorkItem>> _tabItems;
};
