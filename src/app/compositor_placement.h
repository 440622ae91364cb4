#pragma once

#include <QPoint>

class QWidget;

// Some compositors place an X11 window where they like whatever it asks
// (sway centres every floating window): there the window's top left is asked
// of the compositor itself, again until it has the window. Elsewhere nothing
// is done. Call it once the window is shown.
void placeThroughCompositor(QWidget& window, QPoint at);
