#pragma once

class QWidget;

// Whether a top-level window has a taskbar entry. Window flags alone do not
// say it on every desktop, so the window manager is told directly where it
// needs to be. The window's native handle must exist and it must not be shown.
void setShownInTaskbar(QWidget& window, bool shown);
