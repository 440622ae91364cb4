#pragma once

#include "services/monitor/window_tracker_xcb_x11.h"

#include <xcb/xcb.h>

#include <unordered_set>

// What the X server's events say has changed since the window tracker last
// read the desktop, so that a tick re-reads only that, and a tick with no
// event reads nothing at all.
struct X11Changes {
    // The window lists themselves may differ: a window made, destroyed,
    // shown, hidden, reparented or restacked, the client list or the
    // current desktop changed. Everything is read again.
    bool structure = false;
    // _NET_ACTIVE_WINDOW changed.
    bool active = false;
    // Windows whose title, desktop or size changed.
    std::unordered_set<xcb_window_t> windows;

    bool any() const { return structure || active || !windows.empty(); }
    // Takes in one event the server sent about a watched window or the root.
    void note(const xcb_generic_event_t& event, xcb_window_t root, const X11Atoms& atoms);
};
