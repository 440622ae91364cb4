// Every screen that shows Nubbo reads its state on each rebuild, and the mood
// goes to the phone link on every session tick: readAgent must stay cheap.
#include "support/nubbo_world.h"

#include <benchmark/benchmark.h>

static void ReadAgentLocked(benchmark::State& state)
{
    NubboWorld world;
    // No webcam sidecar: only Nubbo is measured.
    world.settings.setCameraEnabled(false);
    for (int i = 0; i < 20; ++i) {
        const QString program = QStringLiteral("editor%1").arg(i);
        world.windows.append(WindowInfo{WindowHandle(100 + i), QStringLiteral("notes - ") + program, program,
                                        QStringLiteral("/usr/bin/") + program});
    }
    world.begin(50, QStringLiteral("Organic chemistry, chapters three to five and the lab notes"));
    world.guard.check(world.clock.now());
    world.session.lockIn();
    world.clock.advanceSecs(30 * 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAgent(world.session, world.memory));
}
BENCHMARK(ReadAgentLocked)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void ReadAgentChoosingALength(benchmark::State& state)
{
    NubboWorld world;
    int minutes = 5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAgent(world.session, world.memory, minutes));
        minutes = minutes == 240 ? 5 : minutes + 5;
    }
}
BENCHMARK(ReadAgentChoosingALength)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
