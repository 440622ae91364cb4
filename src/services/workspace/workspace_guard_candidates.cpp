#include "services/workspace/workspace_guard_candidates.h"

#include "services/browser/browser_families.h"
#include "services/browser/extension_link.h"
#include "services/workspace/distractions.h"
#include "services/workspace/workspace_guard_app_item.h"
#include "services/workspace/workspace_guard_window_match.h"

#include <QDir>

GuardCandidates::GuardCandidates(const ExtensionLink& link) : _link(link) {}

// The add-on speaks for its own browser only while it is connected: while
// it is away, even for a moment, a window could show anything for as long as
// it stays away. A reconnect within the tentative seconds costs nothing.
bool GuardCandidates::_addonCovers(const BrowserFamily& family) const
{
    return _link.connected() && addonSpeaksFor(_link.browser(), family);
}

// By the browser's program too, where the link knows it: another browser of
// the same family beside it is not the one the add-on runs in.
const BrowserFamily* GuardCandidates::_coveredFamily(const WindowInfo& window) const
{
    const BrowserFamily* family = browserFamilyOf(guardProcessName(window));
    if (!family || !_addonCovers(*family))
        return nullptr;
    const QString& program = _link.browserProgram();
    if (!program.isEmpty() && !window.path.isEmpty() && QDir::fromNativeSeparators(window.path) != program)
        return nullptr;
    return family;
}

GuardCandidates::Look GuardCandidates::look(const Workspace* workspace,
                                            const std::vector<const WindowInfo*>& windows) const
{
    return Look{workspace, windowsExplainedByTabs(windows, _link.tabs(),
                                                  [this](const WindowInfo& w) { return _coveredFamily(w); })};
}

std::vector<Intruder> GuardCandidates::itemsFor(const WindowInfo& window, const Look& look) const
{
    const QString proc = guardProcessName(window);
    if (const BrowserFamily* family = browserFamilyOf(proc))
        return _browserItemsFor(window, proc, *family, look);
    return {Intruder{appItem(proc, window), std::nullopt, window.handle, false}};
}

std::vector<Intruder> GuardCandidates::_browserItemsFor(const WindowInfo& window, const QString& proc,
                                                        const BrowserFamily& family, const Look& look) const
{
    const std::optional<QString> path = window.path;
    const bool carriesAddon = family.addon != AddonBuild::none;
    if (carriesAddon && _coveredFamily(window) && isPrivateWindow(window.title)) {
        const WorkItem item(ItemKind::app, proc + QStringLiteral("~private"),
                            family.name + QStringLiteral(" private window"), path);
        return {Intruder{item, std::nullopt, window.handle, false}};
    }
    if (look.explained.contains(window.handle))
        return {};
    const WorkItem browserItem =
        carriesAddon ? WorkItem(ItemKind::app, proc + QStringLiteral("~unseen"),
                                family.name + QStringLiteral(" window the add-on can't see"), path)
                     : appItem(proc, window);
    std::vector<Intruder> candidates{
        Intruder{browserItem, std::nullopt, window.handle, carriesAddon || !family.definite}};
    if (look.workspace && look.workspace->isAllowed(browserItem.id())) {
        if (const std::optional<QString> name = distractionInTitle(window.title)) {
            const WorkItem site(ItemKind::site, QStringLiteral("title~") + name->toLower(), *name);
            candidates.push_back(Intruder{site, std::nullopt, window.handle, true});
        }
    }
    return candidates;
}

QStringList GuardCandidates::browsersWithoutAddon(const std::vector<const WindowInfo*>& windows) const
{
    QStringList names;
    for (const WindowInfo* window : windows) {
        const BrowserFamily* family = browserFamilyOf(guardProcessName(*window));
        if (family && family->addon != AddonBuild::none && !_addonCovers(*family) && !names.contains(family->name))
            names.append(family->name);
    }
    return names;
}

std::optional<WorkItem> GuardCandidates::_tabItem(const QString& url, const QString& title)
{
    const QString key = url + u'\n' + title;
    if (const auto known = _tabItems.find(key); known != _tabItems.end())
        return *known;
    // Tabs come and go all day; the cache only has to hold today's.
    if (_tabItems.size() >= maxRememberedTabs)
        _tabItems.clear();
    return *_tabItems.insert(key, itemForPage(url, title));
}

// A site the page frames is judged as if it were a tab of its own; closing
// it closes the tab, as the frame cannot be taken out of the page for good.
void GuardCandidates::_addTab(std::vector<Intruder>& candidates, const BrowserTab& tab)
{
    const std::optional<WorkItem> item = _tabItem(tab.url, tab.title);
    if (item)
        candidates.push_back(Intruder{*item, tab.id, std::nullopt, false});
    for (const QString& frame : tab.frames) {
        std::optional<WorkItem> framed = _tabItem(frame, QString());
        if (framed && (!item || framed->id() != item->id()))
            candidates.push_back(Intruder{std::move(*framed), tab.id, std::nullopt, false});
    }
}

std::vector<Intruder> GuardCandidates::onScreen(const std::vector<const WindowInfo*>& windows, const Look& look)
{
    std::vector<Intruder> candidates;
    for (const WindowInfo* window : windows) {
        if (window->minimized)
            continue;
        for (Intruder& candidate : itemsFor(*window, look))
            candidates.push_back(std::move(candidate));
    }
    for (const BrowserTab& tab : _link.tabs())
        _addTab(candidates, tab);
    return candidates;
}
