#include "services/workspace/workspace_guard.h"

#include "services/browser/extension_link.h"
#include "services/workspace/distractions.h"
#include "services/workspace/workspace_guard_host_call.h"
#include "services/workspace/workspace_guard_shown_list.h"

#include <algorithm>

using namespace std::chrono;

namespace {

// Same item at the same place: the same program started from another folder
// is another decision.
QString decisionKey(const WorkItem& item)
{
    return item.id() + u'|' + item.path().value_or(QString()).toLower();
}

milliseconds between(const QDateTime& from, const QDateTime& to)
{
    return milliseconds(from.msecsTo(to));
}

}  // namespace

WorkspaceGuard::WorkspaceGuard(ExtensionLink& link, const Clock& clock, GuardDesktop desktop,
                               milliseconds tickPeriod, milliseconds questionLimit, QObject* parent)
    : QObject(parent), _clock(clock), _actions(link, std::move(desktop)), _question(*this, link, questionLimit),
      _candidates(link), _link(link)
{
    _timer.setInterval(tickPeriod);
    // Minimising a window a whole tick late would leave it in view for two.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] { check(_clock.now()); });
    connect(&link, &ExtensionLink::changed, this, &WorkspaceGuard::_followAddon);
}

void WorkspaceGuard::_followAddon()
{
    _lostAddon.follow(_phase == GuardPhase::locked, _link.connected(), _link.browser());
}

WorkspaceGuard::~WorkspaceGuard() = default;

void WorkspaceGuard::dispose()
{
    _timer.stop();
}

// ---- what is on screen, and the list it shows ----

GuardCandidates::Look WorkspaceGuard::_look(const GuardScreen& screen) const
{
    return _candidates.look(workspace(), screen.windows());
}

std::vector<Intruder> WorkspaceGuard::onScreen()
{
    const GuardScreen screen(_actions.desktop());
    return _candidates.onScreen(screen.windows(), _look(screen));
}

void WorkspaceGuard::_gather(const QDateTime& now)
{
    if (!_workspace)
        return;
    const GuardScreen screen(_actions.desktop());
    const std::vector<Intruder> candidates = _candidates.onScreen(screen.windows(), _look(screen));
    _gathering.gather(*_workspace, candidates, now, _sightings);
    _publish(&candidates, &screen);
}

bool WorkspaceGuard::_publish(const std::vector<Intruder>* candidates, const GuardScreen* screen)
{
    std::vector<Intruder> looked;
    std::optional<GuardScreen> ownScreen;
    const bool gettingReady = _phase == GuardPhase::gettingReady;
    if (!screen && (!candidates || gettingReady))
        screen = &ownScreen.emplace(_actions.desktop());
    if (!candidates) {
        looked = _candidates.onScreen(screen->windows(), _look(*screen));
        candidates = &looked;
    }
    QStringList withoutAddon = gettingReady ? _candidates.browsersWithoutAddon(screen->windows()) : QStringList();
    QList<WorkItem> allowed = _workspace ? shownAllowedItems(*_workspace, *candidates) : QList<WorkItem>();
    QList<WorkItem> notOnList(_gathering.heldBack().cbegin(), _gathering.heldBack().cend());

    if (sameList(allowed, _allowedItems) && sameList(notOnList, _notOnListItems) &&
        withoutAddon == _browsersWithoutAddon)
        return false;
    _allowedItems = std::move(allowed);
    _notOnListItems = std::move(notOnList);
    _browsersWithoutAddon = std::move(withoutAddon);
    Q_EMIT changed();
    return true;
}

bool WorkspaceGuard::justify(const WorkItem& item, const QString& reason)
{
    if (!_workspace || !reasonIsGoodEnough(reason))
        return false;
    _workspace->add(item);
    _setKept(item.id(), reason.trimmed());
    _gathering.justified(item);
    if (!_publish())
        Q_EMIT changed();
    return true;
}

void WorkspaceGuard::drop(const WorkItem& item)
{
    _gathering.dropped(item);
    if (_workspace) {
        _workspace->remove(item);
        _workspace->revoke(item);
    }
    if (!_publish())
        Q_EMIT changed();
}

void WorkspaceGuard::_setKept(const QString& id, const QString& reason)
{
    for (auto& [keptId, keptReason] : _kept) {
        if (keptId == id) {
            keptReason = reason;
            return;
        }
    }
    _kept.emplace_back(id, reason);
}

// ---- lifecycle ----

void WorkspaceGuard::_restartTimer()
{
    _timer.stop();
    _timer.start();
}

void WorkspaceGuard::startGettingReady(const QString& context)
{
    _context = context;
    _gathering.start(context);
    _workspace.emplace();
    ++_generation;
    _kept.clear();
    _decidedAt.clear();
    _caughtKeys.clear();
    _intruders.clear();
    _sightings.clear();
    _phase = GuardPhase::gettingReady;
    _gather(_clock.now());
    _restartTimer();
    Q_EMIT changed();
}

void WorkspaceGuard::lockIn()
{
    if (_phase != GuardPhase::gettingReady)
        return;
    _gather(_clock.now());
    _phase = GuardPhase::locked;
    _browsersWithoutAddon.clear();
    _followAddon();
    Q_EMIT changed();
}

void WorkspaceGuard::resumeLocked(const Workspace& workspace, const QString& context, const TextMap& kept)
{
    _workspace = workspace;
    ++_generation;
    _context = context;
    _gathering.setContext(context);
    _kept = kept;
    _decidedAt.clear();
    _caughtKeys.clear();
    _intruders.clear();
    _sightings.clear();
    _phase = GuardPhase::locked;
    _followAddon();
    _publish();
    _restartTimer();
    Q_EMIT changed();
}

void WorkspaceGuard::stop()
{
    _timer.stop();
    // Nothing the lock put away stays hidden once the session is over.
    _actions.bringBackPutAway();
    _workspace.reset();
    ++_generation;
    _intruders.clear();
    _gathering.stop();
    _phase = GuardPhase::off;
    _followAddon();
    _allowedItems.clear();
    _notOnListItems.clear();
    _browsersWithoutAddon.clear();
    Q_EMIT changed();
}

void WorkspaceGuard::check(const QDateTime& now)
{
    if (!_workspace)
        return;
    if (_phase == GuardPhase::gettingReady) {
        _gather(now);
        return;
    }
    if (_phase == GuardPhase::locked)
        _enforceTick(now);
}

// ---- the locked tick ----

void WorkspaceGuard::_enforceTick(const QDateTime& now)
{
    const GuardScreen screen(_actions.desktop());
    const GuardCandidates::Look look = _look(screen);
    std::vector<Intruder> candidates = _candidates.onScreen(screen.windows(), look);
    _withdrawQuestionAboutGone(screen);
    _forgetIntrudersGone(screen, look);
    const ClosedNow closedNow = _endExpiredPasses(candidates, now);
    const ShownPairs shownPairs = _addRememberedIntruders(candidates);
    const std::vector<const Intruder*> needed = _needingAction(candidates, now);
    _act(needed, screen.active(), closedNow, shownPairs, now);
}

// A question about a window or tab that has gone is taken down and counts as
// never asked: what shows up again is asked about afresh.
void WorkspaceGuard::_withdrawQuestionAboutGone(const GuardScreen& screen)
{
    if (!_asking || !_question.withdrawIfGone(screen))
        return;
    _decidedAt.remove(_askedKey);
    if (withdrawQuestion)
        callHost("withdrawQuestion", withdrawQuestion);
    _setAsking(false);
}

// A remembered window that went, or shows something else now, is forgotten.
void WorkspaceGuard::_forgetIntrudersGone(const GuardScreen& screen, const GuardCandidates::Look& look)
{
    std::erase_if(_intruders, [&](const Intruder& intruder) {
        const WindowInfo* window = screen.find(*intruder.handle);
        if (!window)
            return true;
        const QString key = decisionKey(intruder.item);
        const std::vector<Intruder> current = _candidates.itemsFor(*window, look);
        return std::none_of(current.cbegin(), current.cend(),
                            [&](const Intruder& c) { return decisionKey(c.item) == key; });
    });
}

bool WorkspaceGuard::ClosedNow::contains(const Intruder& candidate) const
{
    return candidate.tabId ? tabs.contains(*candidate.tabId) : windows.contains(*candidate.handle);
}

WorkspaceGuard::ClosedNow WorkspaceGuard::_endExpiredPasses(const std::vector<Intruder>& candidates,
                                                            const QDateTime& now)
{
    const QStringList expired = _workspace->expiredGrants(now);
    ClosedNow closed;
    for (const QString& id : expired) {
        for (const Intruder& candidate : candidates) {
            if (candidate.item.id() != id)
                continue;
            // Closing also starts the item's ten quiet minutes.
            _close(candidate,
                   QStringLiteral("the ") + itemKindName(candidate.item.kind()) + QStringLiteral(" pass ran out"), now);
            if (candidate.tabId)
                closed.tabs.insert(*candidate.tabId);
            else
                closed.windows.insert(*candidate.handle);
        }
    }
    if (!expired.isEmpty()) {
        for (const QString& id : _workspace->expiredGrants(now))
            _workspace->revoke(itemFromId(id, QString()));
        _publish(&candidates);
    }
    return closed;
}

// Remembered windows, minimised by now, are still asked about.
WorkspaceGuard::ShownPairs WorkspaceGuard::_addRememberedIntruders(std::vector<Intruder>& candidates) const
{
    ShownPairs shownPairs;
    for (const Intruder& candidate : candidates)
        if (candidate.handle)
            shownPairs.insert({*candidate.handle, candidate.item.id()});
    for (const Intruder& intruder : _intruders)
        if (!shownPairs.contains({*intruder.handle, intruder.item.id()}))
            candidates.push_back(intruder);
    return shownPairs;
}

std::vector<const Intruder*> WorkspaceGuard::_needingAction(const std::vector<Intruder>& candidates,
                                                            const QDateTime& now)
{
    std::vector<const Intruder*> needed;
    for (const Intruder& candidate : candidates) {
        if (_workspace->check(candidate.item, now) != Verdict::needsPermission)
            continue;
        if (!candidate.tentative || _sightings.seenLongEnough(candidate.item.id(), now))
            needed.push_back(&candidate);
    }
    _sightings.endLook();
    return needed;
}

// Acts on everything that needs it, asking about at most one.
void WorkspaceGuard::_act(const std::vector<const Intruder*>& needed, const std::optional<WindowInfo>& active,
                          const ClosedNow& closedNow, const ShownPairs& shownPairs, const QDateTime& now)
{
    _actions.forgetHeldBackTabsGone();
    const quint64 generation = _generation;
    bool askedThisTick = false;
    for (const Intruder* candidate : needed) {
        // The tab a question is about stays open until it is answered: a
        // pass for a tab closed meanwhile would be a pass for nothing.
        if (_asking && candidate->tabId && candidate->tabId == _askedTab)
            continue;
        const QString key = decisionKey(candidate->item);
        if (_decisionStands(*candidate, key, active, closedNow, now))
            continue;
        if (!_asking && !askedThisTick && _hostMayAsk()) {
            askedThisTick = true;
            _askAbout(*candidate, key, now);
            // An answer given at once may have ended the session.
            if (generation != _generation)
                return;
            continue;
        }
        _keepAway(*candidate, shownPairs, askedThisTick);
    }
}

// While an earlier question, close or pass end about the item stands, it is
// put away without a word; once that is old, it is asked about again when
// it comes to the front.
bool WorkspaceGuard::_decisionStands(const Intruder& candidate, const QString& key,
                                     const std::optional<WindowInfo>& active, const ClosedNow& closedNow,
                                     const QDateTime& now)
{
    const auto decided = _decidedAt.constFind(key);
    if (decided == _decidedAt.cend())
        return false;
    if (between(*decided, now) >= decisionStands && _actions.inFront(candidate, active))
        return false;
    if (candidate.handle)
        _forgetIntruder(*candidate.handle);
    // What a pass's end closed a moment ago needs no second close.
    if (!closedNow.contains(candidate))
        _actions.putAway(candidate);
    return true;
}

void WorkspaceGuard::_askAbout(const Intruder& candidate, const QString& key, const QDateTime& now)
{
    if (candidate.handle)
        _forgetIntruder(*candidate.handle);
    _decidedAt.insert(key, now);
    const bool firstCatch = !_caughtKeys.contains(key);
    _caughtKeys.insert(key);
    if (firstCatch && onCaught)
        callHost("onCaught", onCaught);
    _ask(candidate);
}

// What cannot be asked about now: a tab is held back while a dialog is up
// (else it is asked about next tick), a window is put away and remembered,
// to be asked about later.
void WorkspaceGuard::_keepAway(const Intruder& candidate, const ShownPairs& shownPairs, bool askedThisTick)
{
    if (candidate.tabId) {
        // Reaching here without a question open and without one asked
        // this tick means the host is showing a dialog of its own.
        const bool dialogOpen = _asking || !askedThisTick;
        if (dialogOpen)
            _actions.holdBack(*candidate.tabId);
        return;
    }
    if (!shownPairs.contains({*candidate.handle, candidate.item.id()}))
        return;
    _forgetIntruder(*candidate.handle);
    _intruders.push_back(candidate);
    _actions.putAway(candidate);
}

void WorkspaceGuard::_forgetIntruder(WindowHandle handle)
{
    std::erase_if(_intruders, [&](const Intruder& intruder) { return intruder.handle == handle; });
}

void WorkspaceGuard::_close(const Intruder& candidate, const QString& reason, const QDateTime& now)
{
    _decidedAt.insert(decisionKey(candidate.item), now);
    _actions.close(candidate, reason);
}

// ---- the question ----

void WorkspaceGuard::_setAsking(bool asking)
{
    if (_asking == asking)
        return;
    _asking = asking;
    if (!asking)
        _askedTab.reset();
    Q_EMIT changed();
}

void WorkspaceGuard::_ask(const Intruder& candidate)
{
    if (!askUser)
        return;
    _setAsking(true);
    _askedTab = candidate.tabId;
    _askedKey = decisionKey(candidate.item);
    const quint64 generation = _generation;
    if (candidate.handle)
        _actions.minimise(*candidate.handle);
    Intruder asked = candidate;
    asked.note = _lostAddon.noteFor(candidate.item);
    _question.ask(asked, [&](AnswerDone answered) { askUser(asked, std::move(answered)); },
                  [this, candidate, generation](std::optional<PermissionAnswer> answer) {
                      _onAnswer(candidate, answer, generation);
                  },
                  [this, candidate, generation] {
                      if (generation == _generation && _workspace)
                          _close(candidate, QStringLiteral("nobody answered"), _clock.now());
                      _setAsking(false);
                  });
}

bool WorkspaceGuard::_hostMayAsk()
{
    if (!mayAsk)
        return true;
    bool may = false;
    return callHost("mayAsk", [&] { may = mayAsk(); }) && may;
}

void WorkspaceGuard::_onAnswer(const Intruder& candidate, const std::optional<PermissionAnswer>& answer,
                               quint64 generation)
{
    // Whatever a host callback does below, the question is over afterwards.
    struct QuestionOver {
        WorkspaceGuard* guard;
        ~QuestionOver() { guard->_setAsking(false); }
    } over{this};

    // The session it was about has ended: the answer changes nothing.
    if (generation != _generation || !_workspace)
        return;

    const QDateTime now = _clock.now();
    // Why the item is closed after all; none when the answer lets it be.
    const std::optional<QString> closing = !answer            ? QStringLiteral("not part of this work")
                                           : answer->addToWork ? _addToWork(candidate.item, *answer)
                                                               : _grantPass(candidate.item, *answer, now);
    if (closing) {
        _close(candidate, *closing, now);
        return;
    }
    if (candidate.handle)
        _actions.restore(*candidate.handle);
}

std::optional<QString> WorkspaceGuard::_addToWork(const WorkItem& item, const PermissionAnswer& answer)
{
    const QString reason = answer.reason.value_or(QString()).trimmed();
    if (!reasonIsGoodEnough(reason))
        return QStringLiteral("that wasn't a reason");
    _workspace->add(item);
    _setKept(item.id(), reason);
    _decidedAt.remove(decisionKey(item));
    if (!_publish())
        Q_EMIT changed();
    if (onKept)
        callHost("onKept", [&] { onKept(item, reason); });
    return std::nullopt;
}

std::optional<QString> WorkspaceGuard::_grantPass(const WorkItem& item, const PermissionAnswer& answer,
                                                  const QDateTime& now)
{
    if (answer.minutes < 1)
        return QStringLiteral("not part of this work");
    const int minutes = std::min(answer.minutes, longestPassMinutes);
    if (!_workspace->grant(item, now.addSecs(qint64(minutes) * 60), std::chrono::minutes(minutes)))
        return QStringLiteral("both breaks for this session are used up");
    _decidedAt.remove(decisionKey(item));
    if (!_publish())
        Q_EMIT changed();
    if (onPassGranted)
        callHost("onPassGranted", [&] { onPassGranted(item, minutes); });
    return std::nullopt;
}

// ---- passes ----

int WorkspaceGuard::passesLeft() const
{
    return _workspace ? _workspace->passesLeft() : Workspace::passesPerSession;
}

std::optional<RunningPass> WorkspaceGuard::shortestPass(const QDateTime& now) const
{
    if (!_workspace)
        return std::nullopt;
    const auto remaining = _workspace->remaining(now);
    if (remaining.empty())
        return std::nullopt;
    auto pick = remaining.cbegin();
    for (auto it = remaining.cbegin(); it != remaining.cend(); ++it)
        if (it->second < pick->second)
            pick = it;
    const QString& id = pick->first;
    return RunningPass{shownLabel(_allowedItems, *_workspace, id), pick->second, _workspace->passFraction(id, now)};
}
