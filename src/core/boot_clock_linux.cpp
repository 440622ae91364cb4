#include "core/boot_clock.h"

#include <time.h>

qint64 bootClockMs()
{
    // CLOCK_MONOTONIC stops while the computer sleeps; this one does not.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}
