#include "app/compositing.h"

// Windows composites every window (the desktop window manager is always on).
bool compositing(const QWidget&)
{
    return true;
}
