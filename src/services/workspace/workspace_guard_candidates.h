#pragma once

#include "services/monitor/window_tracker.h"
#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class ExtensionLink;
struct BrowserFamily;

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
        bool addonConnected = false;
        // A browser the add-on speaks for is on the locked list as a whole:
        // its windows and tabs are all part of the work.
        bool wholeBrowserAllowed = false;
    };

    explicit GuardCandidates(const ExtensionLink& link);

    Look look(const Workspace* workspace, bool locked) const;
    // What one window stands for: its program. A window of a browser the
    // add-on speaks for stands for nothing when its title is its active
    // tab's (the tab is the candidate then); a window judged as the browser
    // it is, with that browser on the list, also stands for a distraction
    // its title names.
    std::vector<Intruder> itemsFor(const WindowInfo& window, const Look& look) const;
    // The candidates of these windows (each once, front to back), then the
    // add-on's tabs.
    std::vector<Intruder> onScreen(const std::vector<const WindowInfo*>& windows, const Look& look);

private:
    bool _addonCovers(const BrowserFamily& family) const;
    bool _wholeBrowserAllowed(const Workspace& workspace) const;
    bool _matchesATab(const BrowserFamily& family, const QString& title) const;
    std::vector<Intruder> _browserItemsFor(const WindowInfo& window, const QString& proc, const BrowserFamily& family,
                                           const Look& look) const;
    std::optional<WorkItem> _tabItem(const QString& url, const QString& title);

    const ExtensionLink& _link;
    // Each tab's item by address and title: the same tabs are read every
    // second, and reading an address is the dearest step of a tick.
    static constexpr qsizetype maxRememberedTabs = 4096;
    QHash<QString, std::optional<WorkItem>> _tabItems;
};
