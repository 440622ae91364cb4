#pragma once

#include "services/monitor/window_tracker.h"

#include <benchmark/benchmark.h>

#include <memory>

// What the guard asks a tracker every second, on a desktop where nothing
// changed since the last look: an event-driven tracker answers from what it
// was told, without asking the desktop again.
inline void measureSteadyTick(benchmark::State& state)
{
    const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker->getActiveWindow());
        benchmark::DoNotOptimize(tracker->allWindows());
    }
    state.counters["windows"] = static_cast<double>(tracker->allWindows().size());
}
