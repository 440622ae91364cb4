// One guard tick's window queries (front window, then every window) with 50
// windows open, under the desktop in DISPLAY (Xvfb and a window manager):
// with nothing changed since the last tick, and with one window retitled.
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_rule.h"
#include "support/desktop/x_session.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int windowCount = 50;

XSession& desktop()
{
    static XSession x;
    return x;
}

// The 50 windows live as long as the benchmark program.
std::vector<xcb_window_t>& openWindows()
{
    static std::vector<xcb_window_t> windows;
    static const bool open = [] {
        XSession& x = desktop();
        if (!x.ok())
            return false;
        for (int i = 0; i < windowCount; ++i) {
            const xcb_window_t window = x.createWindow(400, 300);
            const std::string title = "Reading " + std::to_string(i + 1);
            x.setText(window, "_NET_WM_NAME", x.atom("UTF8_STRING"), title);
            x.setText(window, "WM_NAME", XCB_ATOM_STRING, title);
            x.map(window);
            windows.push_back(window);
        }
        return x.waitFor([&] {
            for (const xcb_window_t window : windows)
                if (!x.managed(window))
                    return false;
            return true;
        });
    }();
    if (!open)
        windows.clear();
    return windows;
}

std::unique_ptr<WindowTracker> settledTracker()
{
    std::unique_ptr<WindowTracker> tracker = createWindowTracker();
    // A window is listed once it has been on screen a little while.
    const auto settled = std::chrono::steady_clock::now() + 2 * WindowRule::settleTime;
    while (tracker->allWindows().size() < windowCount && std::chrono::steady_clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return tracker;
}

// A steady desktop: the tracker has seen every window before.
void BM_GuardTick(benchmark::State& state)
{
    if (openWindows().empty()) {
        state.SkipWithError("needs an X desktop with a window manager");
        return;
    }
    const std::unique_ptr<WindowTracker> tracker = settledTracker();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker->getActiveWindow());
        benchmark::DoNotOptimize(tracker->allWindows());
    }
    state.counters["windows"] = static_cast<double>(tracker->allWindows().size());
}

// A steady desktop where one program retitles its window before each tick.
void BM_GuardTickOneTitleChanged(benchmark::State& state)
{
    const std::vector<xcb_window_t>& windows = openWindows();
    if (windows.empty()) {
        state.SkipWithError("needs an X desktop with a window manager");
        return;
    }
    const std::unique_ptr<WindowTracker> tracker = settledTracker();
    XSession& x = desktop();
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string title = "Reading page " + std::to_string(++tick);
        x.setText(windows.front(), "_NET_WM_NAME", x.atom("UTF8_STRING"), title);
        // A round trip: the server has taken the change, and told the tracker.
        x.has(windows.front(), "_NET_WM_NAME");
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracker->getActiveWindow());
        benchmark::DoNotOptimize(tracker->allWindows());
    }
    state.counters["windows"] = static_cast<double>(tracker->allWindows().size());
}

// For scale: the first tick, when every window is new to the tracker.
void BM_FirstGuardTick(benchmark::State& state)
{
    if (openWindows().empty()) {
        state.SkipWithError("needs an X desktop with a window manager");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracker->getActiveWindow());
        benchmark::DoNotOptimize(tracker->allWindows());
        state.PauseTiming();
        tracker.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_GuardTick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_GuardTickOneTitleChanged)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstGuardTick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
