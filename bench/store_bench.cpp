// The store's hot path: every ten seconds a running session writes its
// heartbeat and its workspace to a real SQLite file.
#include "core/clock.h"
#include "data/store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void HeartbeatAndWorkspaceSave(benchmark::State& state)
{
    QTemporaryDir folder;
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Store store(clock);
    store.open(folder.filePath(QStringLiteral("quorvel.db")));
    const qint64 id = store.startSession(QStringLiteral("Chemistry"), QStringLiteral("[\"Chapter 3\"]"), 50,
                                         QStringLiteral("exam"));
    const QString allowed = QStringLiteral(
        "{\"app:code\":\"Visual editor\",\"site:docs.example.org\":\"Reference\",\"video:abc123\":\"Lecture 4\"}");
    const QString paths = QStringLiteral("{\"app:code\":\"/usr/bin/code\"}");
    for (auto _ : state) {
        clock.advanceSecs(10);
        store.heartbeat(id, 0);
        store.saveWorkspace(id, allowed, QStringLiteral("{}"), paths, 1);
    }
}
BENCHMARK(HeartbeatAndWorkspaceSave)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
