#include "services/workspace/workspace_guard_candidates.h"

#include "services/browser/extension_link.h"
#include "services/workspace/distractions.h"
#include "services/workspace/workspace_guard_app_item.h"
#include "services/workspace/workspace_guard_browser_families.h"

#include <algorithm>

GuardCandidates::GuardCandidates(const ExtensionLink& link) : _link(link) {}

bool GuardCandidates::_addonCovers(const BrowserFamily& family) const
{
    return addonSpeaksFor(_link.browser(), family);
}

bool GuardCandidates::_wholeBrowserAllowed(const Workspace& workspace) const
{
    const auto& browsers = browserProcesses();
    for (auto it = browsers.cbegin(); it != browsers.cend(); ++it)
        if (_addonCovers(**it) && workspace.isAllowed(QStringLiteral("app:") + it.key()))
            return true;
    return false;
}

GuardCandidates::Look GuardCandidates::look(const Workspace* workspace, bool locked) const
{
    return Look{workspace, _link.connected(), locked && workspace && _wholeBrowserAllowed(*workspace)};
}

bool GuardCandidates::_matchesATab(const BrowserFamily& family, const QString& title) const
{
    if (title.isEmpty())
        return true;
    return std::any_of(_link.tabs().cbegin(), _link.tabs().cend(), [&](const BrowserTab& tab) {
        return tab.active && isTitleOfTab(family, title, tab.title);
    });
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
    // Only a connected add-on speaks for a window. While it is away, even for
    // a moment, the window is judged as the browser it is: a window standing
    // for nothing could show anything for as long as the add-on stays away.
    // A reconnect within the tentative seconds costs nothing.
    if (look.addonConnected && _addonCovers(family) && !look.wholeBrowserAllowed) {
        if (isPrivateWindow(window.title)) {
            const WorkItem item(ItemKind::app, proc + QStringLiteral("~private"),
                                family.name + QStringLiteral(" private window"), path);
            return {Intruder{item, std::nullopt, window.handle, false}};
        }
        if (_matchesATab(family, window.title))
            return {};
        const WorkItem item(ItemKind::app, proc + QStringLiteral("~unseen"),
                            family.name + QStringLiteral(" window the add-on can't see"), path);
        return {Intruder{item, std::nullopt, window.handle, true}};
    }

    const WorkItem browserItem = appItem(proc, window);
    std::vector<Intruder> candidates{Intruder{browserItem, std::nullopt, window.handle, !family.definite}};
    if (look.workspace && look.workspace->isAllowed(browserItem.id())) {
        if (const std::optional<QString> name = distractionInTitle(window.title)) {
            const WorkItem site(ItemKind::site, QStringLiteral("title~") + name->toLower(), *name);
            candidates.push_back(Intruder{site, std::nullopt, window.handle, true});
        }
    }
    return candidates;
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

std::vector<Intruder> GuardCandidates::onScreen(const std::vector<const WindowInfo*>& windows, const Look& look)
{
    std::vector<Intruder> candidates;
    for (const WindowInfo* window : windows) {
        if (window->minimized)
            continue;
        for (Intruder& candidate : itemsFor(*window, look))
            candidates.push_back(std::move(candidate));
    }
    if (look.wholeBrowserAllowed)
        return candidates;
    for (const BrowserTab& tab : _link.tabs())
        if (std::optional<WorkItem> item = _tabItem(tab.url, tab.title))
            candidates.push_back(Intruder{std::move(*item), tab.id, std::nullopt, false});
    return candidates;
}
