// One guard tick's window queries (front window, then every window) with 30
// native Wayland windows open under a headless KWin of the benchmark's own.
// Process CPU time: KWin's reports reach this process on Qt's D-Bus thread.
#include "services/monitor/window_tracker.h"
#include "steady_tick.h"
#include "support/desktop/kwin_session.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int windowCount = 30;

// The compositor and its windows live as long as the benchmark program.
KWinSession* openWindows()
{
    static KWinSession kwin;
    static const bool open = [] {
        if (!kwin.failure().isEmpty())
            return false;
        for (int i = 1; i < windowCount; ++i)
            kwin.openWindow(QStringLiteral("Reading %1").arg(i));
        kwin.openWindow(QStringLiteral("Renaming"), false, 20);
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        return waitUntil([&] { return tracker->allWindows().size() == windowCount; }, 120000);
    }();
    return open ? &kwin : nullptr;
}

// A steady desktop: KWin reported nothing since the last look.
void BM_KWinGuardTick(benchmark::State& state)
{
    if (!openWindows()) {
        state.SkipWithError("needs kwin_wayland");
        return;
    }
    measureSteadyTick(state);
}

// A tick right after a change: KWin's report of every window taken apart
// again. One of the windows renames itself every 20 ms; nothing but KWin's
// reports wakes this process meanwhile.
void BM_KWinReportAfterAChange(benchmark::State& state)
{
    if (!openWindows()) {
        state.SkipWithError("needs kwin_wayland");
        return;
    }
    const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
    const auto renamedTitle = [&] {
        for (const WindowInfo& window : tracker->allWindows())
            if (window.title.startsWith(QLatin1String("Renaming")))
                return window.title;
        return QString();
    };
    const QDeadlineTimer deadline(30000);
    for (auto _ : state) {
        const QString before = renamedTitle();
        while (renamedTitle() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (deadline.hasExpired())
        state.SkipWithError("KWin did not report the renaming window");
}

// Everything a tracker costs to start: its own bus connection, the script
// loaded and run, the first report.
void BM_KWinTrackerStart(benchmark::State& state)
{
    if (!openWindows()) {
        state.SkipWithError("needs kwin_wayland");
        return;
    }
    for (auto _ : state) {
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        benchmark::DoNotOptimize(tracker->allWindows());
    }
}

} // namespace

BENCHMARK(BM_KWinGuardTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_KWinReportAfterAChange)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Iterations(100);
BENCHMARK(BM_KWinTrackerStart)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Iterations(20);
