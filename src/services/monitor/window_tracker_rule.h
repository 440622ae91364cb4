#pragma once

#include "services/monitor/window_tracker.h"

#include <chrono>
#include <unordered_map>

// Which top-level windows the guard gets to see: one rule for every desktop
// system. What a program writes about its own window (kept off the taskbar,
// typed a tool, a splash screen or a dock, owned by another window,
// untitled) is never what hides it, since a program that wants to stay out
// of sight writes exactly that. What the system itself knows decides:
// whether the window is shown, how large it is, how long it has been up,
// and whether it is part of the desktop rather than a program's.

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
    // Keeps an edge of the screen for itself (X11 struts).
    bool reservesSpace = false;
    // Its process was already running when this program started, as the
    // desktop session's panels and background are.
    bool startedBeforeProgram = false;
};

// The window manager's and the shell's windows, the background and the
// panels. A window that merely says it is a panel is one only when it acts
// as one (keeps an edge of the screen) or came with the desktop session.
bool belongsToDesktop(const WindowTraits& traits);

class WindowRule {
  public:
    using Time = std::chrono::steady_clock::time_point;

    // Menus, tooltips and notifications are small or gone within this long;
    // a window that stays up longer is something to look at.
    static constexpr std::chrono::milliseconds settleTime{2000};
    // The smallest window that shows anything worth watching: a video player
    // or a chat still fits, a tooltip or a notification does not.
    static constexpr int usableWidth = 200;
    static constexpr int usableHeight = 150;

    // Whether a window goes on the list of one full pass over the desktop,
    // noting since when it has been on screen. Minimised windows are listed
    // (flagged) unless they belong to the desktop.
    bool listed(WindowHandle handle, const WindowTraits& traits, Time now);
    // The same answer without noting anything, for a look between passes.
    bool wouldList(WindowHandle handle, const WindowTraits& traits, Time now) const;
    // Ends a full pass: a window that was not on screen in it starts its
    // time again when it comes back.
    void endPass();

  private:
    enum class Answer { no, yes, whenSettled };
    static Answer _judge(const WindowTraits& traits);

    struct Shown {
        Time since;
        // The last full pass that saw the window on screen.
        unsigned pass = 0;
    };
    std::unordered_map<WindowHandle, Shown> _shown;
    unsigned _pass = 1;
};
