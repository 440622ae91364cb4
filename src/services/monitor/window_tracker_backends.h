#pragma once

#include "services/monitor/window_tracker.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// The desktop systems' trackers behind createWindowTracker(), which picks one
// from what the session is.

// Windows known to the X server in DISPLAY (an X11 session, or XWayland).
std::unique_ptr<WindowTracker> createX11WindowTracker(std::optional<qint64> programProcess);
// Whether an X server answers in the environment's DISPLAY and it is no
// Wayland session's XWayland.
bool x11WindowsWatchable(const QProcessEnvironment& environment);

// Every window of a sway session, native and XWayland alike, through sway's
// IPC socket at socketPath.
std::unique_ptr<WindowTracker> createSwayWindowTracker(const QString& socketPath);

// Every window of a KWin (KDE Plasma) session, native and XWayland alike,
// through a script that KWin runs, reached on the session bus at busAddress
// (the usual session bus when empty).
std::unique_ptr<WindowTracker> createKWinWindowTracker(const QString& busAddress);
// Every window of a GNOME Shell session, native and XWayland alike, through
// the program's own shell extension on the session bus.
std::unique_ptr<WindowTracker> createGnomeWindowTracker();
// Whether that extension runs in the session the environment's bus belongs to.
bool gnomeWindowWatchAnswers();

// Says on the console that a tracker has given up on its desktop, and why.
void logWindowsUnwatched(const QString& why);
