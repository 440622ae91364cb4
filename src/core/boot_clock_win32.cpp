#include "core/boot_clock.h"

#include <windows.h>

qint64 bootClockMs()
{
    // The tick count goes on through sleep and hibernation, and nothing sets it.
    return qint64(GetTickCount64());
}
