#pragma once

#include "services/monitor/window_tracker.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The guard's view of the desktop. An operation left empty is served by the
// window tracker of this desktop system, made the first time one is needed.
struct GuardDesktop {
    std::function<std::optional<WindowInfo>()> activeWindow;
    std::function<QList<WindowInfo>()> allWindows;
    std::function<void(WindowHandle)> minimize;
    std::function<void(WindowHandle)> restore;
};

// Gives every operation left empty to the window tracker, made into `tracker`
// when there is none yet.
void completeFromTracker(GuardDesktop& desktop, std::unique_ptr<WindowTracker>& tracker);

// One look at the desktop: the window in front and all the others.
class GuardScreen {
public:
    explicit GuardScreen(GuardDesktop& desktop);
    GuardScreen(const GuardScreen&) = delete;
    GuardScreen& operator=(const GuardScreen&) = delete;

    const std::optional<WindowInfo>& active() const { return _active; }
    // Every window once: the one in front first, as it was asked for, then
    // the others front to back.
    const std::vector<const WindowInfo*>& windows() const { return _windows; }
    // The window with this handle in the list of all windows; none when it
    // is not there.
    const WindowInfo* find(WindowHandle handle) const { return _byHandle.value(handle); }

private:
    const std::optional<WindowInfo> _active;
    const QList<WindowInfo> _all;
    QHash<WindowHandle, const WindowInfo*> _byHandle;
    std::vector<const WindowInfo*> _windows;
};
