#pragma once

// On a Wayland session that also runs XWayland, makes the program's own
// windows X11 windows, unless the user named a Qt platform: a Wayland client
// cannot place its windows or keep one above the others, and the companion
// card needs both (its corner, on top). Call before the application object
// exists.
void preferXWaylandForOwnWindows();
