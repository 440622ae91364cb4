#include "app/compositor_placement.h"

// Windows places a window where it asks.
void placeThroughCompositor(QWidget&, QPoint) {}
