// Loaded into the real program with LD_PRELOAD: the wall clock (and only it)
// runs QUORVEL_TEST_WALL_SPEED times as fast from the moment the program
// starts, as a `date -s` loop or a time-faking library would make it. The
// clocks nobody can set (monotonic, boot time) are left alone.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <cstdlib>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

ClockGetTime realClockGetTime()
{
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

long long nanoseconds(clockid_t clock)
{
    timespec now{};
    realClockGetTime()(clock, &now);
    return (long long)now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// How far the wall clock has been pushed ahead by now.
long long aheadNs()
{
    static const double speed = [] {
        const char* given = std::getenv("QUORVEL_TEST_WALL_SPEED");
        const double parsed = given ? std::atof(given) : 0.0;
        return parsed >= 1.0 ? parsed : 4.0;
    }();
    static const long long startNs = nanoseconds(CLOCK_MONOTONIC);
    return (long long)(double(nanoseconds(CLOCK_MONOTONIC) - startNs) * (speed - 1.0));
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept
{
    const int result = realClockGetTime()(clock, now);
    if (result != 0 || (clock != CLOCK_REALTIME && clock != CLOCK_REALTIME_COARSE))
        return result;
    const long long shifted = (long long)now->tv_sec * 1'000'000'000LL + now->tv_nsec + aheadNs();
    now->tv_sec = time_t(shifted / 1'000'000'000LL);
    now->tv_nsec = long(shifted % 1'000'000'000LL);
    return 0;
}

extern "C" int gettimeofday(timeval* now, void*) noexcept
{
    timespec exact{};
    clock_gettime(CLOCK_REALTIME, &exact);
    now->tv_sec = exact.tv_sec;
    now->tv_usec = exact.tv_nsec / 1000;
    return 0;
}

extern "C" time_t time(time_t* now) noexcept
{
    timespec exact{};
    clock_gettime(CLOCK_REALTIME, &exact);
    if (now)
        *now = exact.tv_sec;
    return exact.tv_sec;
}
