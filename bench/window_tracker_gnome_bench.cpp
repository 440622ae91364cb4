// GNOME on Wayland: what the window watch costs this program per guard tick,
// and what the extension costs GNOME Shell, idle and under a storm of
// windows, against the same shell without it. Headless shells of the
// benchmark's own; the windows are X11 programs through XWayland, which the
// shell manages as it does any other.
#include "process_figures.h"
#include "services/monitor/window_tracker.h"
#include "steady_tick.h"
#include "support/desktop/gnome_session.h"
#include "support/event_loop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

constexpr int windowCount = 30;
constexpr int stormWindows = 100;
constexpr int idleSeconds = 60;

GnomeSession* watchedDesktop()
{
    static GnomeSession gnome(GnomeSession::Extension::enabled);
    static const bool open = [] {
        if (!gnome.failure().isEmpty())
            return false;
        for (int i = 0; i < windowCount; ++i)
            gnome.openXWindow(QStringLiteral("Reading %1").arg(i + 1));
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        return waitUntil([&] { return tracker->allWindows().size() >= windowCount; }, 120000);
    }();
    return open ? &gnome : nullptr;
}

// A steady desktop: the extension said nothing since the last look.
void BM_GnomeGuardTick(benchmark::State& state)
{
    if (!watchedDesktop()) {
        state.SkipWithError("needs gnome-shell");
        return;
    }
    measureSteadyTick(state);
}

// The list read after a change (a tracker made afresh reads it once).
void BM_GnomeListRead(benchmark::State& state)
{
    if (!watchedDesktop()) {
        state.SkipWithError("needs gnome-shell");
        return;
    }
    for (auto _ : state) {
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        benchmark::DoNotOptimize(tracker->allWindows());
    }
}

// GNOME Shell's CPU over a quiet minute, then over 100 windows opening and
// closing, with this program listening when the extension runs.
struct ShellCost {
    double idleMs = 0;
    double stormMs = 0;
};

std::optional<ShellCost> shellCost(GnomeSession::Extension extension)
{
    GnomeSession gnome(extension);
    if (!gnome.failure().isEmpty())
        return std::nullopt;
    const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
    // The shell settles after its start before it is measured.
    waitUntil([] { return false; }, 5000);
    ShellCost cost;
    double before = cpuSeconds(gnome.shellPid());
    waitUntil([] { return false; }, idleSeconds * 1000);
    cost.idleMs = (cpuSeconds(gnome.shellPid()) - before) * 1000.0;

    before = cpuSeconds(gnome.shellPid());
    for (int i = 0; i < stormWindows; ++i)
        gnome.openXWindow(QStringLiteral("Storm %1").arg(i + 1));
    const bool opened = waitUntil([&] { return gnome.xWindowCount() >= stormWindows; }, 180000);
    gnome.closeWindows();
    const bool closed = waitUntil([&] { return gnome.xWindowCount() == 0; }, 60000);
    cost.stormMs = (cpuSeconds(gnome.shellPid()) - before) * 1000.0;
    if (!opened || !closed)
        return std::nullopt;
    return cost;
}

void BM_GnomeShellCost(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<ShellCost> with = shellCost(GnomeSession::Extension::enabled);
        const std::optional<ShellCost> without = shellCost(GnomeSession::Extension::absent);
        if (!with || !without) {
            state.SkipWithError("the shell or its windows did not come up");
            return;
        }
        state.counters["idle_minute_ms_with"] = with->idleMs;
        state.counters["idle_minute_ms_without"] = without->idleMs;
        state.counters["storm_ms_with"] = with->stormMs;
        state.counters["storm_ms_without"] = without->stormMs;
    }
}

} // namespace

BENCHMARK(BM_GnomeGuardTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GnomeListRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GnomeShellCost)->Iterations(1)->Unit(benchmark::kSecond);
