#pragma once

// Whether the desktop this process was started on still takes programs: the
// X server named by DISPLAY answers, or the Wayland compositor's socket is
// there. After a logout it is gone, and a program started on it would only
// end again.
bool desktopReachable();
