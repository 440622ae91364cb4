#pragma once

#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard_candidates.h"
#include "services/workspace/workspace_guard_desktop.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ExtensionLink;

// What the guard does to a candidate: windows are only ever minimised and
// brought back; tabs are closed through the browser add-on.
class GuardActions {
public:
    GuardActions(ExtensionLink& link, GuardDesktop desktop);
    ~GuardActions();

    // The desktop with every operation served: what the host left empty
    // goes to the window tracker of this desktop system.
    GuardDesktop& desktop();

    bool inFront(const Intruder& candidate, const std::optional<WindowInfo>& active) const;
    // Out of sight without a word.
    void putAway(const Intruder& candidate);
    // A window minimised, and remembered as put away by the lock.
    void minimise(WindowHandle handle);
    // A window brought back, and no longer counted as put away.
    void restore(WindowHandle handle);
    // Brings back every window the lock put away that is still there and
    // still minimised; what the user minimised stays as it is.
    void bringBackPutAway();
    // Out of sight, a tab with a word why.
    void close(const Intruder& candidate, const QString& reason);
    // Closes a tab that cannot be asked about while a dialog is up.
    void holdBack(qint64 tabId);
    // Tabs held back that the add-on no longer reports may be held back again.
    void forgetHeldBackTabsGone();

private:
    ExtensionLink& _link;
    GuardDesktop _ops;
    std::unique_ptr<WindowTracker> _tracker;
    // Tabs closed because a dialog was open, until the add-on reports them gone.
    QSet<qint64> _heldBackTabs;
    // Windows minimised by the lock and not brought back since.
    QSet<WindowHandle> _putAwayWindows;
};
