#include "core/boot_clock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

qint64 kernelClockMs(clockid_t clock)
{
    timespec now{};
    ::syscall(SYS_clock_gettime, clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace

qint64 bootClockMs()
{
    // CLOCK_MONOTONIC stops while the computer sleeps; this one does not.
    return kernelClockMs(CLOCK_BOOTTIME);
}

qint64 wallClockMs()
{
    return kernelClockMs(CLOCK_REALTIME);
}
