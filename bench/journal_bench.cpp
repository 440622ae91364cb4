// The study log is re-read at every session end to find the day's heading, so
// the cost grows with the log. These measure it at one year and at ten years
// of five sessions a day (a fixed count of runs, as each one grows the log).
#include "data/journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void fillLog(const QString& path, int days)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray text = "# Every session, day by day.\n# Written by Quorvel. Nothing in here leaves this machine.\n\n";
    const QDate first(2017, 1, 1);
    for (int day = 0; day < days; ++day) {
        text += ("── " + dayText(QDateTime(first.addDays(day), QTime(8, 0))) + " ──\n").toUtf8();
        for (int session = 0; session < 5; ++session)
            text += "  09:00 → 09:50  ·  50 min planned    50 min done     finished  linear algebra\n";
    }
    file.write(text);
}

void BM_LogSessionAfterDays(benchmark::State& state)
{
    QTemporaryDir dir;
    fillLog(QDir(dir.path()).filePath(QStringLiteral("study_log.txt")), static_cast<int>(state.range(0)));
    const Journal journal(dir.path());
    const QDateTime start(QDate(2030, 6, 1), QTime(9, 0));
    for (auto _ : state)
        journal.logSession(QStringLiteral("linear algebra"), start.addSecs(3000), SessionOutcome::finished, 50, start);
}
BENCHMARK(BM_LogSessionAfterDays)->Arg(365)->Arg(3650)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

