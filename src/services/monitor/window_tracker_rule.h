#pragma once

#include "services/monitor/window_tracker.h"

#include <chrono>
#include <unordered_map>

// Which top-level windows the guard gets to see: one rule for every desktop
// system. What a program writes about its own window (kept off the taskbar,
// typed a tool, a splash screen or a dock, owned by another window,
// untitled) is never what hides it, since a program that wants to stay out
// of sight writes exactly that. What the system itself knows decides:
// whether the window is shown, how much of the screen it covers, how long
// its program has had something up, and whether it is part of the desktop
// rather than a program's.

// What a tracker found out about one top-level window, in the rule's terms.
struct WindowTraits {
    bool minimized = false;
    // On screen (not minimised) at this size, in pixels.
    int width = 0;
    int height = 0;
    // The desktop system's own: the window manager's or the shell's window.
    bool system = false;
    // Says it is a part of the desktop: a panel, a dock or the background.
    bool claimsDesktopPart = false;
    // Its process came with the desktop session, as the session's panels
    // and background do (on Linux: window_tracker_desktop_session_linux.h;
    // on Windows: running before this program started).
    bool startedBeforeProgram = false;
    // Whose windows these are (a process, or an X client): its windows share
    // one time on screen. 0 when nothing is known, and the window stands alone.
    quint64 presence = 0;
};

// The window manager's and the shell's windows, the background and the
// panels. A window that says it is a panel is one only when it came with the
// desktop session: an edge of the screen kept for itself is something any
// program can ask for.
bool belongsToDesktop(const WindowTraits& traits);

class WindowRule {
  public:
    using Time = std::chrono::steady_clock::time_point;

    // Menus, tooltips and notifications are gone within this long; a program
    // that keeps something up longer shows something to look at. The time
    // is the program's, not one window's: a window shown and hidden over and
    // over, or made anew again and again, is one presence on screen, and it
    // lapses only once the program has shown nothing for this long.
    static constexpr std::chrono::milliseconds settleTime{2000};
    // What can be read or watched is a matter of area: a column as narrow as
    // a phone or a strip as low as a few lines of text is in; a tooltip, a
    // notification bubble or a popup the size of a few words (196 x 134) is
    // not. Neither side may be thinner than a line of text.
    static constexpr int usableArea = 200 * 200;
    static constexpr int usableSide = 32;
    // Larger than any menu or popup a toolkit draws: such a window is judged
    // the moment it is up.
    static constexpr int largeArea = 800 * 600;

    // Whether a window goes on the list of one full pass over the desktop,
    // noting since when its program has had something on screen. Minimised
    // windows are listed (flagged) unless they belong to the desktop.
    bool listed(WindowHandle handle, const WindowTraits& traits, Time now);
    // The same answer without noting anything, for a look between passes.
    bool wouldList(WindowHandle handle, const WindowTraits& traits, Time now) const;
    // Ends a full pass: a program that has had nothing on screen for the
    // settle time starts its time again when it shows something.
    void endPass();

  private:
    enum class Answer { no, yes, whenSettled };
    static Answer _judge(const WindowTraits& traits);
    static quint64 _key(WindowHandle handle, const WindowTraits& traits);
    bool _settled(quint64 key, Time now) const;

    struct Shown {
        Time since;
        // The last pass that saw something of it on screen.
        Time last;
    };
    std::unordered_map<quint64, Shown> _shown;
    Time _latest{};
};
