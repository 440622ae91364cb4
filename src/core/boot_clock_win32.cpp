#include "core/boot_clock.h"

#include <windows.h>

qint64 bootClockMs()
{
    // The tick count goes on through sleep and hibernation, and nothing sets it.
    return qint64(GetTickCount64());
}

qint64 wallClockMs()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const qint64 ticks = (qint64(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100 ns ticks since 1601 to milliseconds since 1970.
    return ticks / 10'000 - 11'644'473'600'000LL;
}
