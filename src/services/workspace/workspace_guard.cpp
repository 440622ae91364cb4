#include "services/workspace/workspace_guard.h"

#include "core/log.h"
#include "services/browser/extension_link.h"
#include "services/workspace/distractions.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

using namespace std::chrono;

namespace {

const QString firefoxName = QStringLiteral("Firefox");
const QString safariName = QStringLiteral("Safari");
const QString braveName = QStringLiteral("Brave");
const QString chromeName = QStringLiteral("Chrome");

// The window's program as the guard names it: lowercased, without ".exe".
QString processOf(const WindowInfo& window)
{
    QString proc = window.process.toLower();
    if (proc.endsWith(QLatin1String(".exe")))
        proc.chop(4);
    return proc;
}

bool isWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The first two words of a title, lowercased and joined by "-": enough to
// tell two windows of one host program apart without the title's noise.
QString slugOf(const QString& title)
{
    const QString lower = title.toLower();
    QStringList words;
    QString word;
    for (const QChar c : lower) {
        if (isWordCharacter(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
            if (words.size() == 2)
                break;
        }
    }
    if (!word.isEmpty() && words.size() < 2)
        words << word;
    return words.join(u'-');
}

std::optional<QString> pathOf(const WindowInfo& window)
{
    return window.path;
}

// Interpreters show up under their version on Linux ("python3.11").
bool isHostProcess(const QString& proc)
{
    if (hostProcesses().contains(proc))
        return true;
    static const QRegularExpression versionedPython(QStringLiteral("^python[0-9.]+$"));
    return versionedPython.match(proc).hasMatch();
}

WorkItem appItem(const QString& proc, const WindowInfo& window)
{
    const auto browser = browserNames().constFind(proc);
    if (browser != browserNames().cend())
        return itemForApp(proc, *browser, pathOf(window));
    const QString title = window.title.isEmpty() ? proc : window.title;
    if (proc.isEmpty())
        return WorkItem(ItemKind::app, QStringLiteral("unknown~") + slugOf(window.title), title, pathOf(window));
    if (isHostProcess(proc))
        return WorkItem(ItemKind::app, proc + u'~' + slugOf(window.title), title, pathOf(window));
    return itemForApp(proc, title, pathOf(window));
}

// Browsers whose windows are known for what they are when the add-on does
// not speak for them: no other browser passes itself off as these.
bool isDefinite(const QString& displayName)
{
    return displayName == firefoxName || displayName == safariName;
}

// What a browser puts after a tab's title in its window's title.
QString windowTitleSuffix(const QString& proc)
{
    static const QHash<QString, QString> suffixes{
        {QStringLiteral("chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("google chrome"), QStringLiteral("Google Chrome")},
        {QStringLiteral("chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("msedge"), QStringLiteral("Microsoft\u200b Edge")},
        {QStringLiteral("microsoft edge"), QStringLiteral("Microsoft\u200b Edge")},
        {QStringLiteral("brave"), QStringLiteral("Brave")},
        {QStringLiteral("brave browser"), QStringLiteral("Brave")},
        {QStringLiteral("opera"), QStringLiteral("Opera")},
        {QStringLiteral("vivaldi"), QStringLiteral("Vivaldi")},
        {QStringLiteral("vivaldi-bin"), QStringLiteral("Vivaldi")},
        {QStringLiteral("firefox"), QStringLiteral("Mozilla Firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("Mozilla Firefox")},
    };
    return suffixes.value(proc);
}

// Firefox sets the tab's title off from its own name with an em dash.
QString windowTitleSeparator(const QString& proc)
{
    return browserNames().value(proc) == firefoxName ? QStringLiteral(" \u2014 ") : QStringLiteral(" - ");
}

// Whether a browser window's title is the one the browser gives a window
// whose active tab has this title: "<tab> - <browser>", or with one word
// group between that the browser adds itself ("Audio playing", a profile's
// name). Merely containing a tab's title is not enough: a tab titled "e"
// would stand for nearly every window of a profile the add-on cannot see.
bool isTitleOfTab(const QString& proc, const QString& windowTitle, const QString& tabTitle)
{
    const QString separator = windowTitleSeparator(proc);
    if (tabTitle.isEmpty() || !windowTitle.startsWith(tabTitle + separator))
        return false;
    const QString rest = windowTitle.mid(tabTitle.size() + separator.size());
    const QString suffix = windowTitleSuffix(proc);
    // Edge writes its name with or without the zero-width space.
    const auto isSuffix = [&](const QString& text) {
        if (suffix.isEmpty())
            return !text.isEmpty() && !text.contains(separator);
        return text == suffix || text == QString(suffix).remove(QChar(0x200b));
    };
    if (isSuffix(rest))
        return true;
    const qsizetype split = rest.indexOf(separator);
    return split > 0 && isSuffix(rest.mid(split + separator.size()));
}

// Same item at the same place: the same program started from another folder
// is another decision.
QString decisionKey(const WorkItem& item)
{
    return item.id() + u'|' + item.path().value_or(QString()).toLower();
}

QString afterLastColon(const QString& id)
{
    return id.mid(id.lastIndexOf(u':') + 1);
}

// An item as the list remembers it when nothing on screen shows it.
WorkItem itemFromId(const QString& id, const QString& title)
{
    const ItemKind kind = kindOfId(id);
    const QString prefix = itemKindName(kind) + u':';
    const QString key = id.startsWith(prefix) ? id.mid(prefix.size()) : id;
    return WorkItem(kind, key, title);
}

bool sameList(const QList<WorkItem>& a, const QList<WorkItem>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const WorkItem& x, const WorkItem& y) {
        return x.id() == y.id() && x.title() == y.title();
    });
}

// A host callback that throws has given no useful answer: the throw is logged
// and the guard goes on, so no fault of the host ends a session.
template <typename Call> bool callHost(const char* name, Call&& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[Guard] %1 failed: %2").arg(QLatin1String(name), QString::fromLocal8Bit(error.what())));
    } catch (...) {
        logLine(QStringLiteral("[Guard] %1 failed: an unknown error").arg(QLatin1String(name)));
    }
    return false;
}

milliseconds between(const QDateTime& from, const QDateTime& to)
{
    return milliseconds(from.msecsTo(to));
}

}  // namespace

const QHash<QString, QString>& browserNames()
{
    // The Linux program names of the same browsers sit beside the Windows ones.
    static const QHash<QString, QString> names{
        {QStringLiteral("chrome"), chromeName},
        {QStringLiteral("google chrome"), chromeName},
        {QStringLiteral("chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("msedge"), QStringLiteral("Edge")},
        {QStringLiteral("microsoft edge"), QStringLiteral("Edge")},
        {QStringLiteral("brave"), braveName},
        {QStringLiteral("brave browser"), braveName},
        {QStringLiteral("firefox"), firefoxName},
        {QStringLiteral("firefox-esr"), firefoxName},
        {QStringLiteral("safari"), safariName},
        {QStringLiteral("opera"), QStringLiteral("Opera")},
        {QStringLiteral("vivaldi"), QStringLiteral("Vivaldi")},
        {QStringLiteral("vivaldi-bin"), QStringLiteral("Vivaldi")},
        {QStringLiteral("arc"), QStringLiteral("Arc")},
    };
    return names;
}

const QSet<QString>& hostProcesses()
{
    static const QSet<QString> hosts{
        QStringLiteral("java"),       QStringLiteral("javaw"),      QStringLiteral("python"),
        QStringLiteral("pythonw"),    QStringLiteral("node"),       QStringLiteral("electron"),
        QStringLiteral("dotnet"),     QStringLiteral("wscript"),    QStringLiteral("cscript"),
        QStringLiteral("mshta"),      QStringLiteral("msedgewebview2"), QStringLiteral("applicationframehost"),
        QStringLiteral("wine"),       QStringLiteral("wine64-preloader"), QStringLiteral("rundll32"),
        // The compatibility layer's other loaders, as Debian installs them.
        QStringLiteral("wine64"),     QStringLiteral("wine-preloader"),
    };
    return hosts;
}

WorkspaceGuard::WorkspaceGuard(ExtensionLink& link, const Clock& clock, GuardDesktop desktop,
                               milliseconds tickPeriod, milliseconds questionLimit, QObject* parent)
    : QObject(parent), _link(link), _clock(clock), _ops(std::move(desktop)), _questionLimit(questionLimit)
{
    _timer.setInterval(tickPeriod);
    // Minimising a window a whole tick late would leave it in view for two.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] { check(_clock.now()); });
}

WorkspaceGuard::~WorkspaceGuard() = default;

GuardDesktop& WorkspaceGuard::_desktop()
{
    if (_ops.activeWindow && _ops.allWindows && _ops.minimize && _ops.restore)
        return _ops;
    if (!_tracker)
        _tracker = createWindowTracker();
    WindowTracker* tracker = _tracker.get();
    if (!_ops.activeWindow)
        _ops.activeWindow = [tracker] { return tracker->getActiveWindow(); };
    if (!_ops.allWindows)
        _ops.allWindows = [tracker] { return tracker->allWindows(); };
    if (!_ops.minimize)
        _ops.minimize = [tracker](WindowHandle handle) { tracker->minimize(handle); };
    if (!_ops.restore)
        _ops.restore = [tracker](WindowHandle handle) { tracker->restore(handle); };
    return _ops;
}

void WorkspaceGuard::dispose()
{
    _timer.stop();
}

// ---- add-on coverage ----

// The link speaks for the one browser its add-on runs in, as its hello names
// it: Firefox's add-on covers Firefox alone, and a Chromium-family add-on
// never covers Firefox, whose windows then stay whole-browser items.
bool WorkspaceGuard::_addonCovers(const QString& proc) const
{
    const QString displayName = browserNames().value(proc);
    if (displayName == safariName)
        return false;
    if (_link.browser() == firefoxName)
        return displayName == firefoxName;
    if (displayName == firefoxName)
        return false;
    if (_link.browser() == braveName)
        return displayName == braveName;
    if (_link.browser() == chromeName)
        return displayName != braveName;
    return true;
}

bool WorkspaceGuard::_wholeBrowserAllowed() const
{
    if (_phase != GuardPhase::locked || !_workspace)
        return false;
    for (auto it = browserNames().cbegin(); it != browserNames().cend(); ++it)
        if (_addonCovers(it.key()) && _workspace->isAllowed(QStringLiteral("app:") + it.key()))
            return true;
    return false;
}

bool WorkspaceGuard::_matchesATab(const QString& proc, const QString& title) const
{
    if (title.isEmpty())
        return true;
    return std::any_of(_link.tabs().cbegin(), _link.tabs().cend(), [&](const BrowserTab& tab) {
        return tab.active && isTitleOfTab(proc, title, tab.title);
    });
}

// ---- candidates ----

WorkspaceGuard::Look WorkspaceGuard::_look(const QDateTime& now) const
{
    return Look{now, _link.connected(), _wholeBrowserAllowed()};
}

std::vector<Intruder> WorkspaceGuard::_itemsFor(const WindowInfo& window, const Look& look) const
{
    const QString proc = processOf(window);
    const auto browser = browserNames().constFind(proc);
    if (browser == browserNames().cend())
        return {Intruder{appItem(proc, window), std::nullopt, window.handle, false}};
    const QString& displayName = *browser;

    // Only a connected add-on speaks for a window. While it is away, even for
    // a moment, the window is judged as the browser it is: a window standing
    // for nothing could show anything for as long as the add-on stays away.
    // A reconnect within the tentative seconds costs nothing.
    if (look.addonConnected && _addonCovers(proc) && !look.wholeBrowserAllowed) {
        if (isPrivateWindow(window.title)) {
            const WorkItem item(ItemKind::app, proc + QStringLiteral("~private"),
                                displayName + QStringLiteral(" private window"), pathOf(window));
            return {Intruder{item, std::nullopt, window.handle, false}};
        }
        if (_matchesATab(proc, window.title))
            return {};
        const WorkItem item(ItemKind::app, proc + QStringLiteral("~unseen"),
                            displayName + QStringLiteral(" window the add-on can't see"), pathOf(window));
        return {Intruder{item, std::nullopt, window.handle, true}};
    }

    const WorkItem browserItem = appItem(proc, window);
    std::vector<Intruder> candidates{Intruder{browserItem, std::nullopt, window.handle, !isDefinite(displayName)}};
    if (_workspace && _workspace->isAllowed(browserItem.id())) {
        if (const std::optional<QString> name = distractionInTitle(window.title)) {
            const WorkItem site(ItemKind::site, QStringLiteral("title~") + name->toLower(), *name);
            candidates.push_back(Intruder{site, std::nullopt, window.handle, true});
        }
    }
    return candidates;
}

std::optional<WorkItem> WorkspaceGuard::_tabItem(const QString& url, const QString& title)
{
    const QString key = url + u'\n' + title;
    if (const auto known = _tabItems.constFind(key); known != _tabItems.cend())
        return *known;
    // Tabs come and go all day; the cache only has to hold today's.
    if (_tabItems.size() >= maxRememberedTabs)
        _tabItems.clear();
    return *_tabItems.insert(key, itemForPage(url, title));
}

std::vector<Intruder> WorkspaceGuard::_onScreen(const std::vector<const WindowInfo*>& windows, const Look& look)
{
    std::vector<Intruder> candidates;
    QSet<WindowHandle> seen;
    seen.reserve(qsizetype(windows.size()));
    for (const WindowInfo* window : windows) {
        if (seen.contains(window->handle))
            continue;
        seen.insert(window->handle);
        if (window->minimized)
            continue;
        for (Intruder& candidate : _itemsFor(*window, look))
            candidates.push_back(std::move(candidate));
    }
    if (look.wholeBrowserAllowed)
        return candidates;
    for (const BrowserTab& tab : _link.tabs())
        if (std::optional<WorkItem> item = _tabItem(tab.url, tab.title))
            candidates.push_back(Intruder{std::move(*item), tab.id, std::nullopt, false});
    return candidates;
}

std::vector<Intruder> WorkspaceGuard::onScreen()
{
    GuardDesktop& desktop = _desktop();
    const std::optional<WindowInfo> active = desktop.activeWindow();
    const QList<WindowInfo> all = desktop.allWindows();
    std::vector<const WindowInfo*> windows;
    windows.reserve(size_t(all.size()) + 1);
    if (active)
        windows.push_back(&*active);
    for (const WindowInfo& window : all)
        windows.push_back(&window);
    return _onScreen(windows, _look(_clock.now()));
}

bool WorkspaceGuard::_isSuspect(const WorkItem& item) const
{
    switch (item.kind()) {
    case ItemKind::video:
        return !meaningfulWords(item.title()).intersects(_contextWords);
    case ItemKind::site:
        return item.key().startsWith(QLatin1String("title~")) || isDistractingHost(item.key());
    case ItemKind::app: {
        if (item.key().endsWith(QLatin1String("~private")) || item.key().endsWith(QLatin1String("~unseen")))
            return true;
        // A system name still here runs from an unusual place.
        const QString program = item.key().section(u'~', 0, 0);
        return isDistractingApp(program) || systemApps().contains(program);
    }
    }
    return false;
}

// ---- getting ready ----

void WorkspaceGuard::_collect(const QDateTime& now)
{
    if (!_workspace)
        return;
    const std::vector<Intruder> candidates = onScreen();
    QSet<QString> tentativeSeen;
    for (const Intruder& candidate : candidates) {
        const WorkItem& item = candidate.item;
        const QString& id = item.id();
        if (_workspace->isAllowed(id) || _notOnListIds.contains(id) || _dropped.contains(id))
            continue;
        if (item.kind() == ItemKind::app && systemApps().contains(item.key())
            && _workspace->check(item, now) == Verdict::inWorkspace)
            continue;
        if (_isSuspect(item)) {
            // A browser window's title changes a moment before the add-on
            // reports the tab it now shows: held back for that moment, the
            // window would stay under "Not going on the list" all session.
            if (candidate.tentative && !_seenLongEnough(id, now, tentativeSeen))
                continue;
            _notOnList.push_back(item);
            _notOnListIds.insert(id);
        } else {
            _workspace->add(item);
        }
    }
    _firstSeen.removeIf([&](const auto& entry) { return !tentativeSeen.contains(entry.key()); });
    _forgetWindowsSeenAtLast(candidates);
    _publish(&candidates);
}

// A window held back because the add-on could not see it names no thing the
// student opened, only a moment of not knowing: once the add-on reports what
// it shows (on a loaded machine that can take longer than the tentative
// seconds), the list must not go on saying so.
void WorkspaceGuard::_forgetWindowsSeenAtLast(const std::vector<Intruder>& candidates)
{
    std::erase_if(_notOnList, [&](const WorkItem& held) {
        if (!held.key().endsWith(QLatin1String("~unseen")))
            return false;
        const bool stillUnseen = std::any_of(candidates.cbegin(), candidates.cend(),
                                             [&](const Intruder& c) { return c.item.id() == held.id(); });
        if (!stillUnseen)
            _notOnListIds.remove(held.id());
        return !stillUnseen;
    });
}

bool WorkspaceGuard::_seenLongEnough(const QString& id, const QDateTime& now, QSet<QString>& seen)
{
    seen.insert(id);
    auto first = _firstSeen.constFind(id);
    if (first == _firstSeen.cend())
        first = _firstSeen.insert(id, now);
    return between(*first, now) >= tentativeAfter;
}

bool WorkspaceGuard::_publish(const std::vector<Intruder>* candidates)
{
    std::vector<Intruder> looked;
    if (!candidates) {
        looked = onScreen();
        candidates = &looked;
    }
    QHash<QString, const WorkItem*> shown;
    for (const Intruder& candidate : *candidates)
        shown.insert(candidate.item.id(), &candidate.item);

    QList<WorkItem> allowed;
    if (_workspace) {
        for (const QString& id : _workspace->allowed()) {
            if (id.startsWith(QLatin1String("app:")) && systemApps().contains(id.mid(4)))
                continue;
            if (const auto on = shown.constFind(id); on != shown.cend())
                allowed.append(**on);
            else
                allowed.append(itemFromId(id, _workspace->labelFor(id).value_or(afterLastColon(id))));
        }
    }
    QList<WorkItem> notOnList(_notOnList.cbegin(), _notOnList.cend());

    if (sameList(allowed, _allowedItems) && sameList(notOnList, _notOnListItems))
        return false;
    _allowedItems = std::move(allowed);
    _notOnListItems = std::move(notOnList);
    Q_EMIT changed();
    return true;
}

bool WorkspaceGuard::justify(const WorkItem& item, const QString& reason)
{
    if (!_workspace || !reasonIsGoodEnough(reason))
        return false;
    _workspace->add(item);
    _setKept(item.id(), reason.trimmed());
    std::erase(_notOnList, item);
    _notOnListIds.remove(item.id());
    _dropped.remove(item.id());
    if (!_publish())
        Q_EMIT changed();
    return true;
}

void WorkspaceGuard::drop(const WorkItem& item)
{
    _dropped.insert(item.id());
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
    _contextWords = meaningfulWords(context);
    _workspace.emplace();
    ++_generation;
    _kept.clear();
    _decidedAt.clear();
    _caughtKeys.clear();
    _intruders.clear();
    _firstSeen.clear();
    _notOnList.clear();
    _notOnListIds.clear();
    _dropped.clear();
    _phase = GuardPhase::gettingReady;
    _collect(_clock.now());
    _restartTimer();
    Q_EMIT changed();
}

void WorkspaceGuard::lockIn()
{
    if (_phase != GuardPhase::gettingReady)
        return;
    _collect(_clock.now());
    _phase = GuardPhase::locked;
    Q_EMIT changed();
}

void WorkspaceGuard::resumeLocked(const Workspace& workspace, const QString& context, const TextMap& kept)
{
    _workspace = workspace;
    ++_generation;
    _context = context;
    _contextWords = meaningfulWords(context);
    _kept = kept;
    _decidedAt.clear();
    _caughtKeys.clear();
    _intruders.clear();
    _firstSeen.clear();
    _phase = GuardPhase::locked;
    _publish();
    _restartTimer();
    Q_EMIT changed();
}

void WorkspaceGuard::stop()
{
    _timer.stop();
    _workspace.reset();
    ++_generation;
    _intruders.clear();
    _notOnList.clear();
    _notOnListIds.clear();
    _phase = GuardPhase::off;
    _allowedItems.clear();
    _notOnListItems.clear();
    Q_EMIT changed();
}

// ---- the lock loop ----

void WorkspaceGuard::check(const QDateTime& now)
{
    if (!_workspace)
        return;
    if (_phase == GuardPhase::gettingReady) {
        _collect(now);
        return;
    }
    if (_phase == GuardPhase::locked)
        _lock(now);
}

void WorkspaceGuard::_forgetIntruder(WindowHandle handle)
{
    std::erase_if(_intruders, [&](const Intruder& intruder) { return intruder.handle == handle; });
}

void WorkspaceGuard::_lock(const QDateTime& now)
{
    // 1. What is on screen this tick.
    GuardDesktop& desktop = _desktop();
    const std::optional<WindowInfo> active = desktop.activeWindow();
    const QList<WindowInfo> all = desktop.allWindows();
    QHash<WindowHandle, const WindowInfo*> byHandle;
    byHandle.reserve(all.size());
    std::vector<const WindowInfo*> windows;
    windows.reserve(size_t(all.size()) + 1);
    if (active)
        windows.push_back(&*active);
    for (const WindowInfo& window : all) {
        if (!byHandle.contains(window.handle)) {
            byHandle.insert(window.handle, &window);
            windows.push_back(&window);
        }
    }
    const Look look = _look(now);
    std::vector<Intruder> candidates = _onScreen(windows, look);

    // 2. A remembered window that went, or shows something else now, is forgotten.
    std::erase_if(_intruders, [&](const Intruder& intruder) {
        const WindowInfo* window = byHandle.value(*intruder.handle);
        if (!window)
            return true;
        const QString key = decisionKey(intruder.item);
        const std::vector<Intruder> current = _itemsFor(*window, look);
        return std::none_of(current.cbegin(), current.cend(),
                            [&](const Intruder& c) { return decisionKey(c.item) == key; });
    });

    // 3. Passes that ran out.
    const QStringList expired = _workspace->expiredGrants(now);
    QSet<qint64> closedTabs;
    QSet<WindowHandle> closedWindows;
    for (const QString& id : expired) {
        for (const Intruder& candidate : candidates) {
            if (candidate.item.id() != id)
                continue;
            // Closing also starts the item's ten quiet minutes.
            _close(candidate,
                   QStringLiteral("the ") + itemKindName(candidate.item.kind()) + QStringLiteral(" pass ran out"), now);
            if (candidate.tabId)
                closedTabs.insert(*candidate.tabId);
            else
                closedWindows.insert(*candidate.handle);
        }
    }
    if (!expired.isEmpty()) {
        for (const QString& id : _workspace->expiredGrants(now))
            _workspace->revoke(itemFromId(id, QString()));
        _publish(&candidates);
    }

    // 4. Remembered windows, minimised by now, are still asked about.
    QSet<std::pair<WindowHandle, QString>> shownPairs;
    for (const Intruder& candidate : candidates)
        if (candidate.handle)
            shownPairs.insert({*candidate.handle, candidate.item.id()});
    for (const Intruder& intruder : _intruders)
        if (!shownPairs.contains({*intruder.handle, intruder.item.id()}))
            candidates.push_back(intruder);

    // 5. Who needs action.
    std::vector<const Intruder*> needed;
    QSet<QString> tentativeSeen;
    for (const Intruder& candidate : candidates) {
        if (_workspace->check(candidate.item, now) != Verdict::needsPermission)
            continue;
        if (candidate.tentative) {
            if (_seenLongEnough(candidate.item.id(), now, tentativeSeen))
                needed.push_back(&candidate);
        } else {
            needed.push_back(&candidate);
        }
    }
    _firstSeen.removeIf([&](const auto& entry) { return !tentativeSeen.contains(entry.key()); });

    // 6. Act, asking about at most one.
    _heldBackTabs.removeIf([this](qint64 tabId) {
        return std::none_of(_link.tabs().cbegin(), _link.tabs().cend(),
                            [&](const BrowserTab& tab) { return tab.id == tabId; });
    });
    const quint64 generation = _generation;
    bool askedThisTick = false;
    for (const Intruder* candidate : needed) {
        // The tab a question is about stays open until it is answered: a
        // pass for a tab closed meanwhile would be a pass for nothing.
        if (_asking && candidate->tabId && candidate->tabId == _askedTab)
            continue;
        const QString key = decisionKey(candidate->item);
        if (const auto decided = _decidedAt.constFind(key); decided != _decidedAt.cend()) {
            const bool askAgain = between(*decided, now) >= decisionStands && _inFront(*candidate, active);
            if (!askAgain) {
                if (candidate->handle)
                    _forgetIntruder(*candidate->handle);
                // What a pass's end closed a moment ago needs no second close.
                const bool closedNow = candidate->tabId ? closedTabs.contains(*candidate->tabId)
                                                        : closedWindows.contains(*candidate->handle);
                if (!closedNow)
                    _putAway(*candidate);
                continue;
            }
        }
        if (!_asking && !askedThisTick && _hostMayAsk()) {
            if (candidate->handle)
                _forgetIntruder(*candidate->handle);
            _decidedAt.insert(key, now);
            const bool firstCatch = !_caughtKeys.contains(key);
            _caughtKeys.insert(key);
            if (firstCatch && onCaught)
                callHost("onCaught", onCaught);
            askedThisTick = true;
            _ask(*candidate);
            // An answer given at once may have ended the session.
            if (generation != _generation)
                return;
            continue;
        }
        if (candidate->tabId) {
            // Reaching here without a question open and without one asked
            // this tick means the host is showing a dialog of its own.
            const bool dialogOpen = _asking || !askedThisTick;
            if (dialogOpen)
                _holdBack(*candidate->tabId);
            continue;  // otherwise it is asked about next tick
        }
        if (!shownPairs.contains({*candidate->handle, candidate->item.id()}))
            continue;
        _forgetIntruder(*candidate->handle);
        _intruders.push_back(*candidate);
        _putAway(*candidate);
    }
}

// Some dialogs stay up for as long as the user likes, so a tab cannot wait
// for one to close. It is closed with a word why, and without the ten quiet
// minutes: opened again after the dialog, it is asked about.
void WorkspaceGuard::_holdBack(qint64 tabId)
{
    if (_heldBackTabs.contains(tabId))
        return;  // closed already; the add-on has not reported it gone yet
    _heldBackTabs.insert(tabId);
    _link.notice(tabId, QStringLiteral("Quorvel closed this — it can't be asked about while a dialog is open; "
                                       "open it again afterwards."));
    _link.closeTab(tabId);
}

bool WorkspaceGuard::_inFront(const Intruder& candidate, const std::optional<WindowInfo>& active) const
{
    if (candidate.tabId) {
        return std::any_of(_link.tabs().cbegin(), _link.tabs().cend(),
                           [&](const BrowserTab& tab) { return tab.id == *candidate.tabId && tab.active; });
    }
    return active && candidate.handle && active->handle == *candidate.handle;
}

void WorkspaceGuard::_putAway(const Intruder& candidate)
{
    if (candidate.tabId)
        _link.closeTab(*candidate.tabId);
    else if (candidate.handle)
        _desktop().minimize(*candidate.handle);
}

void WorkspaceGuard::_close(const Intruder& candidate, const QString& reason, const QDateTime& now)
{
    _decidedAt.insert(decisionKey(candidate.item), now);
    if (candidate.tabId) {
        _link.notice(*candidate.tabId, QStringLiteral("Quorvel closed this — ") + reason + u'.');
        _link.closeTab(*candidate.tabId);
    } else if (candidate.handle) {
        _desktop().minimize(*candidate.handle);
    }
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
    const quint64 generation = _generation;
    if (candidate.handle)
        _desktop().minimize(*candidate.handle);

    // Whichever comes first, the answer or the time limit, ends the question.
    auto open = std::make_shared<bool>(true);
    auto* limit = new QTimer(this);
    limit->setSingleShot(true);
    limit->setInterval(_questionLimit);
    connect(limit, &QTimer::timeout, this, [this, open, limit, candidate, generation] {
        limit->deleteLater();
        if (!*open)
            return;
        *open = false;
        if (generation == _generation && _workspace)
            _close(candidate, QStringLiteral("nobody answered"), _clock.now());
        _setAsking(false);
    });
    limit->start();

    QPointer<WorkspaceGuard> self(this);
    QPointer<QTimer> limitTimer(limit);
    auto answered = [self, open, limitTimer, candidate, generation](std::optional<PermissionAnswer> answer) {
        if (!*open || self.isNull())
            return;
        *open = false;
        if (limitTimer) {
            limitTimer->stop();
            limitTimer->deleteLater();
        }
        self->_onAnswer(candidate, answer, generation);
    };
    // A question that could not be put counts as one nobody answered usefully.
    if (!callHost("askUser", [&] { askUser(candidate, std::move(answered)); }) && *open) {
        *open = false;
        limit->stop();
        limit->deleteLater();
        _onAnswer(candidate, std::nullopt, generation);
    }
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
    const WorkItem& item = candidate.item;
    if (!answer) {
        _close(candidate, QStringLiteral("not part of this work"), now);
        return;
    }
    if (answer->addToWork) {
        const QString reason = answer->reason.value_or(QString()).trimmed();
        if (!reasonIsGoodEnough(reason)) {
            _close(candidate, QStringLiteral("that wasn't a reason"), now);
            return;
        }
        _workspace->add(item);
        _setKept(item.id(), reason);
        _decidedAt.remove(decisionKey(item));
        if (!_publish())
            Q_EMIT changed();
        if (onKept)
            callHost("onKept", [&] { onKept(item, reason); });
    } else {
        if (answer->minutes < 1) {
            _close(candidate, QStringLiteral("not part of this work"), now);
            return;
        }
        const int minutes = std::min(answer->minutes, longestPassMinutes);
        if (!_workspace->grant(item, now.addSecs(qint64(minutes) * 60), std::chrono::minutes(minutes))) {
            _close(candidate, QStringLiteral("both breaks for this session are used up"), now);
            return;
        }
        _decidedAt.remove(decisionKey(item));
        if (!_publish())
            Q_EMIT changed();
        if (onPassGranted)
            callHost("onPassGranted", [&] { onPassGranted(item, minutes); });
    }
    if (candidate.handle)
        _desktop().restore(*candidate.handle);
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
    QString label;
    const auto shown = std::find_if(_allowedItems.cbegin(), _allowedItems.cend(),
                                    [&](const WorkItem& item) { return item.id() == id; });
    if (shown != _allowedItems.cend())
        label = shown->title();
    else
        label = _workspace->labelFor(id).value_or(afterLastColon(id));
    return RunningPass{label, pick->second, _workspace->passFraction(id, now)};
}
