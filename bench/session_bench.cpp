// The session's once-a-second path on the program's own clocks: reading the
// time, and one whole tick (a heartbeat to a real SQLite file every tenth).
#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/focus_session.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void ReadTheWallClock(benchmark::State& state)
{
    const Clock& clock = SystemClock::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.now());
}
BENCHMARK(ReadTheWallClock)->Repetitions(5)->ReportAggregatesOnly(true);

// What a tick reads now: the wall clock and the clock counted from boot.
static void ReadBothClocks(benchmark::State& state)
{
    const Clock& clock = SystemClock::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(clock.now());
        benchmark::DoNotOptimize(clock.sinceBootMs());
    }
}
BENCHMARK(ReadBothClocks)->Repetitions(5)->ReportAggregatesOnly(true);

static void OneTick(benchmark::State& state)
{
    QTemporaryDir folder;
    Store store(SystemClock::instance());
    store.open(folder.filePath(QStringLiteral("quorvel.db")));
    Settings settings(store);
    FocusSession session({.store = store, .settings = settings, .clock = SystemClock::instance()});
    session.begin(std::nullopt, 240, {QStringLiteral("Chapter 3")}, QStringLiteral("Chemistry"), QStringLiteral("exam"));
    session.lockIn();
    for (auto _ : state)
        session.tick();
    session.dispose();
}
BENCHMARK(OneTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
