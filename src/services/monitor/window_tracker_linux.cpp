#include "services/monitor/window_tracker_backends.h"

#include "core/log.h"
#include "services/monitor/window_tracker_session_linux.h"

// A Wayland compositor that offers a view of every window gets a tracker of
// its own, which also sees the XWayland windows, so none is counted twice;
// anywhere else the X server's view is all there is.

namespace {

bool isCompositor(const std::optional<WaylandCompositor>& compositor, QLatin1StringView command)
{
    return compositor && compositor->command == command;
}

// GNOME Shell shows its windows only through the program's extension, and
// only once the user has set it up.
bool hasOwnTracker(const std::optional<WaylandCompositor>& compositor)
{
    return isCompositor(compositor, QLatin1StringView("sway")) ||
           isCompositor(compositor, QLatin1StringView("kwin_wayland")) ||
           (isCompositor(compositor, QLatin1StringView("gnome-shell")) && gnomeWindowWatchAnswers());
}

} // namespace

std::unique_ptr<WindowTracker> createWindowTracker(std::optional<qint64> programProcess)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::optional<WaylandCompositor> compositor = waylandCompositor(environment);
    if (isCompositor(compositor, QLatin1StringView("gnome-shell")))
        return gnomeWindowWatchAnswers() ? createGnomeWindowTracker() : createX11WindowTracker(programProcess);
    if (isCompositor(compositor, QLatin1StringView("sway")))
        return createSwayWindowTracker(swaySocketPath(environment, *compositor));
    if (isCompositor(compositor, QLatin1StringView("kwin_wayland")))
        return createKWinWindowTracker(environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
    return createX11WindowTracker(programProcess);
}

bool nativeWindowsWatchable(const QProcessEnvironment& environment)
{
    return hasOwnTracker(waylandCompositor(environment)) || x11WindowsWatchable(environment);
}

QString unwatchedWindowsText(const QProcessEnvironment& environment)
{
    return unwatchedWindowsTextFor(waylandDesktopName(environment, waylandCompositor(environment)));
}

void logWindowsUnwatched(const QString& why)
{
    logLine(QStringLiteral("[WindowTracker] %1; no windows are watched").arg(why));
}
