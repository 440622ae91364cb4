#pragma once

#include "services/monitor/window_tracker.h"
#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ExtensionLink;
struct BrowserFamily;
struct BrowserTab;

// One candidate seen on screen: a window (by handle) or a browser tab (by the
// add-on's tab id), never both.
struct Intruder {
    WorkItem item;
    std::optional<qint64> tabId;
    std::optional<WindowHandle> handle;
    // Acted on only after it has been seen for a few seconds in a row: what it
    // is cannot be told for sure from one sighting.
    bool tentative = false;
    // What the question about it says first, when there is more to say
    // than its name.
    QString note = {};
};

// Tells what the windows and the add-on's tabs on screen stand for.
class GuardCandidates {
public:
    // What one look at the screen needs to know once, not per window.
    struct Look {
        // The session's list; none while no session runs.
        const Workspace* workspace = nullptr;
        // The browser windows the add-on's tabs explain.
        QSet<WindowHandle> explained;
    };

    explicit GuardCandidates(const ExtensionLink& link);

    Look look(const Workspace* workspace, const std::vector<const WindowInfo*>& windows) const;
    // What one window stands for: its program. A window of a browser the
    // add-on can run in is never the whole browser: it stands for nothing
    // when the add-on's tabs explain it (the tab is the candidate then), and
    // else for a window the add-on can't see, which with that on the list
    // also stands for a distraction its title names.
    std::vector<Intruder> itemsFor(const WindowInfo& window, const Look& look) const;
    // The candidates of these windows (each once, front to back), then the
    // add-on's tabs, each followed by the sites it frames.
    std::vector<Intruder> onScreen(const std::vector<const WindowInfo*>& windows, const Look& look);
    // The names of the browsers with windows among these that no add-on
    // speaks for, though one could, each once in the order first seen.
    QStringList browsersWithoutAddon(const std::vector<const WindowInfo*>& windows) const;

private:
    bool _addonCovers(const BrowserFamily& family) const;
    const BrowserFamily* _coveredFamily(const WindowInfo& window) const;
    std::vector<Intruder> _browserItemsFor(const WindowInfo& window, const QString& proc, const BrowserFamily& family,
                                           const Look& look) const;
    std::optional<WorkItem> _tabItem(const QString& url, const QString& title);
    void _addTab(std::vector<Intruder>& candidates, const BrowserTab& tab);

    const ExtensionLink& _link;
    // Each tab's item by address and title: the same tabs are read every
    // second, and reading an address is the dearest step of a tick.
    static constexpr qsizetype maxRememberedTabs = 4096;
    QHash<QString, std::optional<WorkItem>> _tabItems;
};
