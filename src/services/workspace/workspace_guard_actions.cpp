#include "services/workspace/workspace_guard_actions.h"

#include "services/browser/extension_link.h"

#include <algorithm>
#include <utility>

GuardActions::GuardActions(ExtensionLink& link, GuardDesktop desktop) : _link(link), _ops(std::move(desktop)) {}

GuardActions::~GuardActions() = default;

GuardDesktop& GuardActions::desktop()
{
    completeFromTracker(_ops, _tracker);
    return _ops;
}

bool GuardActions::inFront(const Intruder& candidate, const std::optional<WindowInfo>& active) const
{
    if (candidate.tabId) {
        return std::any_of(_link.tabs().cbegin(), _link.tabs().cend(),
                           [&](const BrowserTab& tab) { return tab.id == *candidate.tabId && tab.active; });
    }
    return active && candidate.handle && active->handle == *candidate.handle;
}

void GuardActions::putAway(const Intruder& candidate)
{
    if (candidate.tabId)
        _link.closeTab(*candidate.tabId);
    else if (candidate.handle)
        minimise(*candidate.handle);
}

void GuardActions::minimise(WindowHandle handle)
{
    _putAwayWindows.insert(handle);
    desktop().minimize(handle);
}

void GuardActions::restore(WindowHandle handle)
{
    _putAwayWindows.remove(handle);
    desktop().restore(handle);
}

void GuardActions::bringBackPutAway()
{
    if (_putAwayWindows.isEmpty())
        return;
    const QSet<WindowHandle> putAway = std::exchange(_putAwayWindows, {});
    for (const WindowInfo& window : desktop().allWindows()) {
        if (window.minimized && putAway.contains(window.handle))
            desktop().restore(window.handle);
    }
}

void GuardActions::close(const Intruder& candidate, const QString& reason)
{
    if (candidate.tabId) {
        _link.notice(*candidate.tabId, QStringLiteral("Quorvel closed this — ") + reason + u'.');
        _link.closeTab(*candidate.tabId);
    } else if (candidate.handle) {
        minimise(*candidate.handle);
    }
}

// Some dialogs stay up for as long as the user likes, so a tab cannot wait
// for one to close. It is closed with a word why, and without the ten quiet
// minutes: opened again after the dialog, it is asked about.
void GuardActions::holdBack(qint64 tabId)
{
    if (_heldBackTabs.contains(tabId))
        return;  // closed already; the add-on has not reported it gone yet
    _heldBackTabs.insert(tabId);
    _link.notice(tabId, QStringLiteral("Quorvel closed this — it can't be asked about while a dialog is open; "
                                       "open it again afterwards."));
    _link.closeTab(tabId);
}

void GuardActions::forgetHeldBackTabsGone()
{
    _heldBackTabs.removeIf([this](qint64 tabId) {
        return std::none_of(_link.tabs().cbegin(), _link.tabs().cend(),
                            [&](const BrowserTab& tab) { return tab.id == tabId; });
    });
}
