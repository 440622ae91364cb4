// One guard tick's window queries (front window, then every window) with 30
// native Wayland windows open under a headless sway of the benchmark's own.
#include "services/monitor/window_tracker.h"
#include "steady_tick.h"
#include "support/desktop/sway_session.h"
#include "support/event_loop.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int windowCount = 30;

// The compositor and its windows live as long as the benchmark program.
SwaySession* openWindows()
{
    static SwaySession sway;
    static const bool open = [] {
        if (!sway.failure().isEmpty())
            return false;
        for (int i = 0; i < windowCount; ++i)
            sway.openTerminal(QStringLiteral("Reading %1").arg(i + 1));
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        return waitUntil([&] { return tracker->allWindows().size() == windowCount; }, 60000);
    }();
    return open ? &sway : nullptr;
}

// A steady desktop: sway reported nothing since the last look.
void BM_SwayGuardTick(benchmark::State& state)
{
    if (!openWindows()) {
        state.SkipWithError("needs sway and foot");
        return;
    }
    measureSteadyTick(state);
}

// A tick right after a change: the whole tree read and taken apart again
// (a tracker made afresh asks for it once, as after any window event).
void BM_SwayTreeRead(benchmark::State& state)
{
    if (!openWindows()) {
        state.SkipWithError("needs sway and foot");
        return;
    }
    for (auto _ : state) {
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        benchmark::DoNotOptimize(tracker->allWindows());
    }
}

} // namespace

BENCHMARK(BM_SwayGuardTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwayTreeRead)->Unit(benchmark::kMicrosecond);
