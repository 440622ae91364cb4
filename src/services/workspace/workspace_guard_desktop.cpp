#include "services/workspace/workspace_guard_desktop.h"

void completeFromTracker(GuardDesktop& desktop, std::unique_ptr<WindowTracker>& tracker)
{
    if (desktop.activeWindow && desktop.allWindows && desktop.minimize && desktop.restore)
        return;
    if (!tracker)
        tracker = createWindowTracker();
    WindowTracker* own = tracker.get();
    if (!desktop.activeWindow)
        desktop.activeWindow = [own] { return own->getActiveWindow(); };
    if (!desktop.allWindows)
        desktop.allWindows = [own] { return own->allWindows(); };
    if (!desktop.minimize)
        desktop.minimize = [own](WindowHandle handle) { own->minimize(handle); };
    if (!desktop.restore)
        desktop.restore = [own](WindowHandle handle) { own->restore(handle); };
}

GuardScreen::GuardScreen(GuardDesktop& desktop) : _active(desktop.activeWindow()), _all(desktop.allWindows())
{
    _byHandle.reserve(_all.size());
    _windows.reserve(size_t(_all.size()) + 1);
    if (_active)
        _windows.push_back(&*_active);
    for (const WindowInfo& window : _all) {
        if (_byHandle.contains(window.handle))
            continue;
        _byHandle.insert(window.handle, &window);
        if (!_active || window.handle != _active->handle)
            _windows.push_back(&window);
    }
}
