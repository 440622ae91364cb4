#pragma once

class QWidget;

// Tells the window manager whether a top-level window has a taskbar entry and
// whether it stays above the others (from its window flags). Flags alone do
// not say the first on every desktop, and a window manager that unmaps a
// window while its type changes may forget both, or drop the map of a window
// hidden and shown again at once: the window is mapped and the states told
// again until the manager has them. Call it once the window is shown: a
// change of window type may give it a new native window until then.
void applyWindowStates(QWidget& window, bool shownInTaskbar);
