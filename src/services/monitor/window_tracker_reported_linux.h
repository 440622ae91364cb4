#pragma once

#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_desktop_session_linux.h"
#include "services/monitor/window_tracker_process_linux.h"
#include "services/monitor/window_tracker_rule.h"

#include <QList>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

// The windows as a desktop that reports them on its own (sway, KWin, GNOME
// Shell) listed them last: the guard's ticks read this copy, so a tick on a
// desktop where nothing happened costs nothing on the wire. The desktops
// report every window they have and what the system knows of it; which of
// them the guard gets to see follows the rule every tracker shares
// (window_tracker_rule.h), the same as on X11 and Windows.
//
// A window on another virtual desktop is left out on every desktop, as it
// is on X11 and Windows: it is not on screen, it cannot be put away any
// further, and the moment its desktop is shown it is judged like any other
// (its program's time on screen has run on meanwhile). Listing it as
// minimised would make the guard take it for one it had put away itself.
class ReportedWindows {
  public:
    // One window as the desktop reported it; its program comes from the process.
    struct Entry {
        WindowInfo window;
        qint64 pid = 0;
        // The one in front.
        bool active = false;
        // The size it has on screen, in pixels.
        int width = 0;
        int height = 0;
        // Typed a dock, a panel or the desktop background.
        bool claimsDesktopPart = false;
        // The compositor's own window.
        bool system = false;
        // On a virtual desktop (workspace) that is not shown.
        bool elsewhere = false;
    };

    // The desktop session is told from this program's own run.
    ReportedWindows();

    // One full pass over what was reported last, front to back.
    QList<WindowInfo> windows(WindowRule::Time now = WindowRule::Time::clock::now());
    // The window in front, judged at once however small or new unless it
    // belongs to the desktop.
    std::optional<WindowInfo> active() const;
    // The window of that handle as last reported, listed or not; none when
    // it was not reported.
    const WindowInfo* find(WindowHandle handle) const;

    // Takes the desktop's new list, front to back. A window listed before
    // with the same process keeps the program found then.
    void take(std::vector<Entry> entries);
    // The watch is gone: nothing is listed until a list comes again, and why
    // is logged once.
    void lose(const QString& why);

  private:
    struct Program {
        qint64 pid = 0;
        ProcessProgram program;
        bool ofDesktopSession = false;
    };
    struct Reported {
        WindowInfo window;
        WindowTraits traits;
        bool elsewhere = false;
    };
    Program _programOf(const Entry& entry) const;

    std::vector<Reported> _reported;
    std::optional<Reported> _active;
    std::unordered_map<WindowHandle, Program> _programs;
    WindowRule _rule;
    DesktopSession _session;
    bool _lossLogged = false;
};
