#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

// Identity of a top-level window within the guard: the window handle on
// Windows, the X window id on X11.
using WindowHandle = quint64;

// One top-level window as seen at one moment.
struct WindowInfo {
    WindowHandle handle = 0;
    // Trimmed; empty when the window has none.
    QString title;
    // File name of the owning program, lowercased; empty when its path is unknown.
    QString process;
    // Full path of the owning program as the system reports it; empty when unknown.
    QString path;
    bool minimized = false;
    // For an interpreter (python, java, node …): what it runs, as its
    // command line names it (window_tracker_script.h); empty otherwise or when
    // unknown.
    QString script;

    // For logs only: names the title and the process.
    QString toString() const;
    bool operator==(const WindowInfo&) const = default;
};

// The last part of a program path, lowercased (the whole path when it has no
// separator).
QString programFileName(const QString& path, QChar separator);

// The workspace guard's only view of the desktop. Every failure of the system
// underneath degrades to an unknown value (no window, empty title or program)
// instead of an error, so the guard never stops over a window query.
class WindowTracker {
  public:
    virtual ~WindowTracker() = default;

    // The top-level window in front; none when nothing is, or when the desktop
    // itself is in front.
    virtual std::optional<WindowInfo> getActiveWindow() = 0;
    // Every top-level window a person can see, front to back; minimised ones
    // are included with `minimized` set.
    virtual QList<WindowInfo> allWindows() = 0;
    // Asks for the window to be minimised; whether it was is not reported.
    virtual void minimize(WindowHandle handle) = 0;
    // Brings the window back when it is minimised, and to the front in any case.
    virtual void restore(WindowHandle handle) = 0;
};

// The tracker of the desktop this program runs on: on a Wayland session, the
// compositor's own view when it offers one (sway, KWin; GNOME Shell once the
// program's extension runs there), else the X server's.
// Panels and backgrounds whose process was running before the program started
// belong to the desktop session; which process's start counts as the
// program's can be named (by default this one's).
std::unique_ptr<WindowTracker> createWindowTracker(std::optional<qint64> programProcess = std::nullopt);

// Whether the tracker sees every program's windows on this desktop. False on
// a Wayland session whose compositor offers no view of its windows, where
// only programs running through XWayland can be seen, and where no X server
// answers at all.
bool nativeWindowsWatchable(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// What the user is told where they set a session up when windows cannot all
// be watched, naming the desktop they are on.
inline QString unwatchedWindowsTextFor(const QString& desktop)
{
    return QStringLiteral("Native Wayland windows cannot be watched on %1: during a session Quorvel sees only programs "
                          "that run through XWayland, so the others stay open. Log in to an X11 session to have "
                          "every window guarded.")
        .arg(desktop);
}

// unwatchedWindowsTextFor the desktop of this session.
QString unwatchedWindowsText(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
