#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// Whether the environment is a Wayland session's. Native Wayland clients have
// no X windows; only programs that run through XWayland show up on the X
// server such a session offers.
bool isWaylandSession(const QProcessEnvironment& environment);

// The Wayland compositor serving the environment's WAYLAND_DISPLAY, as the
// kernel names the process on the other end of its socket (what the session
// variables say can be missing or wrong).
struct WaylandCompositor {
    qint64 pid = 0;
    uint uid = 0;
    // The process's command name (/proc/<pid>/comm), such as "sway" or "kwin_wayland".
    QString command;
};

// Nothing when the environment names no Wayland display or nothing answers there.
std::optional<WaylandCompositor> waylandCompositor(const QProcessEnvironment& environment);

// The compositor's command for the name of the process that opened its
// socket: KDE Plasma's session has kwin_wayland_wrapper open the socket and
// hand it to kwin_wayland, so the wrapper stands for KWin.
QString compositorCommand(const QString& processName);

// The path of sway's IPC socket for this compositor: SWAYSOCK when set, else
// where sway puts it in the runtime folder.
QString swaySocketPath(const QProcessEnvironment& environment, const WaylandCompositor& compositor);

// The desktop a person would recognise from the compositor's command name,
// or from XDG_CURRENT_DESKTOP when the compositor cannot be named.
QString waylandDesktopName(const QProcessEnvironment& environment, const std::optional<WaylandCompositor>& compositor);
