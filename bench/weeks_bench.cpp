// "Your weeks" over five years of history, about 5,000 sessions: the sums the
// screen shows, and opening the screen (built, laid out, first frame painted).
// Budgets: under 10 ms of CPU for the sums, under 50 ms for opening.
#include "data/settings.h"
#include "data/weeks_summary.h"
#include "features/weeks/weeks_screen.h"
#include "support/screen_world.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int years = 5;
constexpr int sessionsWanted = 5000;

// Five years up to today, written in one transaction on a second connection
// (the store commits every statement, which would make the set-up slow).
class FiveYears {
  public:
    FiveYears()
    {
        qunsetenv("DISPLAY");
        // The same 120 that WeeksSums passes to summarizeWeeks.
        _world.store.setSetting(QStringLiteral("anchor_minutes"), QStringLiteral("120"));
        const QString connection = QStringLiteral("bench-fill");
        {
            // The connection has its own name, leaving the store's connection alone. The inner
            // block matters: the database handle and the query must be gone before removeDatabase,
            // or Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(_world.folder.file(QStringLiteral("quorvel.db")));
            db.open();
            db.transaction();
            QSqlQuery insert(db);
            // Prepared once and run for every row. The nine values are bound by position, so the
            // addBindValue calls below must keep the order of the columns; the two objective
            // columns are constant.
            insert.prepare(QStringLiteral(
                "INSERT INTO sessions(started_ms, ended_ms, planned_minutes, clock_minutes, context, unlocks_used, "
                "absence_seconds, finished, paused_seconds, objectives_json, objective_results_json) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, '[\"Problems 1-5 solved\"]', '[true]')"));
            // A fixed seed gives the same random draws on every run, so results can be compared.
            QRandomGenerator random(36);
            const QStringList subjects = {QStringLiteral("Linear algebra"), QStringLiteral("organic chemistry"),
                                          QStringLiteral("Physics"),        QStringLiteral("Essay, draft 2"),
                                          QStringLiteral("Statistics"),     QStringLiteral("Graph theory"),
                                          QStringLiteral("History"),        QStringLiteral("Spanish")};
            const QDate today = _world.clock.now().date();
            const QDate first = today.addYears(-years);
            const qint64 span = first.daysTo(today);
            for (int i = 0; i < sessionsWanted; ++i) {
                // Spreads the sessions evenly: with a span of 1826 days, session 0 falls on day 0,
                // session 2500 on day 913 and session 4999 on day 1825, the day before today. That
                // is two or three sessions a day, with no day left out.
                const QDate day = first.addDays(qint64(i) * span / sessionsWanted);
                // Starts fall between 8:00 and 19:59.
                const QDateTime start(day, QTime(8 + int(random.bounded(12)), int(random.bounded(60))));
                // 25 to 120 minutes in steps of five.
                const int planned = 25 + 5 * int(random.bounded(20));
                const bool halved = random.bounded(10) == 0;
                const bool quit = random.bounded(8) == 0;
                // About one session in ten runs on half its planned time, rounded down: 25 becomes
                // 12. The clock therefore never drops below 12, which keeps the bound of the draw
                // below positive.
                const int clock = halved ? planned / 2 : planned;
                // About one session in eight is quit early, after 0 to clock - 1 minutes. It ends
                // that long after its start and is stored with finished 0.
                const int sat = quit ? int(random.bounded(clock)) : clock;
                insert.addBindValue(start.toMSecsSinceEpoch());
                insert.addBindValue(start.addSecs(qint64(sat) * 60).toMSecsSinceEpoch());
                insert.addBindValue(planned);
                insert.addBindValue(clock);
                insert.addBindValue(subjects[int(random.bounded(subjects.size()))]);
                insert.addBindValue(int(random.bounded(3)));
                insert.addBindValue(int(random.bounded(600)));
                insert.addBindValue(quit ? 0 : 1);
                insert.addBindValue(0);
                insert.exec();
            }
            db.commit();
            db.close();
        }
        // Allowed only now that the block above has destroyed the handle and the query.
        QSqlDatabase::removeDatabase(connection);
        // Sums over an empty table would be fast for nothing.
        if (_world.store.dayTotals().size() < 1800)
            qFatal("the five years did not go into the store");
    }

    ScreenWorld& world() { return _world; }

  private:
    ScreenWorld _world;
};

// Built on the first call and then shared, so both benchmarks read the same rows and the slow
// filling happens once, before either timed loop.
FiveYears& fiveYears()
{
    static FiveYears history;
    return history;
}

// Each iteration computes the full summary again from the store; handing one result to
// DoNotOptimize keeps the work from being dropped.
void WeeksSums(benchmark::State& state)
{
    ScreenWorld& world = fiveYears().world();
    for (auto _ : state) {
        const WeeksSummary summary = summarizeWeeks(world.store, world.clock.now(), 120);
        benchmark::DoNotOptimize(summary.streaks.longest);
    }
}
BENCHMARK(WeeksSums)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The screen is built and destroyed inside the loop, so both count. It is never shown: render()
// lays it out and paints it into the image, which is allocated once outside the timing.
void OpenTheWeeksScreen(benchmark::State& state)
{
    ScreenWorld& world = fiveYears().world();
    QImage frame(560, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        WeeksScreen screen(world.context, WeeksOutside{[](const QUrl&) {}});
        screen.resize(560, 720);
        screen.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(OpenTheWeeksScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
