// The numbers behind "Your weeks", from a real store filled with forty days of
// sessions. ctest runs this file with TZ=Europe/Berlin.
#include "support/forty_days.h"

#include "core/local_day.h"
#include "data/weeks_summary.h"
#include "support/temp_folder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <map>

namespace {

class FortyDays : public ::testing::Test {
  protected:
    void SetUp() override
    {
        store.open(folder.file(QStringLiteral("quorvel.db")));
        forty_days::fill(store, clock);
    }
    WeeksSummary summary() { return summarizeWeeks(store, clock.now(), forty_days::anchor); }

    TempFolder folder;
    ManualClock clock{forty_days::now()};
    Store store{clock};
};

QDate nov(int day)
{
    return QDate(2026, 11, day);
}
QDate oct(int day)
{
    return QDate(2026, 10, day);
}

TEST_F(FortyDays, EachOfTheLast28DaysHoldsItsMinutesSat)
{
    // Worked out by hand from the table; days not listed are 0.
    const std::map<QDate, std::pair<int, int>> expected = {
        {oct(15), {60, 1}},  {oct(16), {60, 1}}, {oct(18), {45, 1}}, {oct(23), {70, 1}}, {oct(24), {120, 1}},
        {oct(25), {130, 2}}, {oct(26), {60, 1}}, {oct(27), {30, 1}}, {oct(30), {25, 1}}, {nov(2), {50, 1}},
        {nov(3), {60, 1}},   {nov(4), {20, 1}},  {nov(5), {30, 1}},  {nov(6), {15, 1}},  {nov(8), {120, 1}},
        {nov(9), {60, 1}},   {nov(10), {65, 2}}, {nov(11), {20, 1}},
    };
    const WeeksSummary weeks = summary();
    ASSERT_TRUE(weeks.hasHistory);
    EXPECT_EQ(weeks.today, nov(11));
    ASSERT_EQ(weeks.days.size(), 28u);
    EXPECT_EQ(weeks.days.front().day, oct(15));
    EXPECT_EQ(weeks.days.back().day, nov(11));
    for (const DayTotal& day : weeks.days) {
        const auto it = expected.find(day.day);
        const auto [minutes, sessions] = it == expected.end() ? std::pair{0, 0} : it->second;
        EXPECT_EQ(day.minutes, minutes) << day.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(day.sessions, sessions) << day.day.toString(Qt::ISODate).toStdString();
    }
}

// The sums in SQL and the anchor's own count, row by row, must never disagree
// about a day, on the days the clocks changed least of all.
TEST_F(FortyDays, TheSumsAgreeWithTheAnchorsCountOnEveryDay)
{
    const std::vector<DayTotal> days = store.dayTotals();
    ASSERT_EQ(days.size(), 26u);
    for (const DayTotal& day : days) {
        EXPECT_EQ(day.minutes, store.minutesFocusedOn(localDay(day.day).start)) << day.day.toString().toStdString();
        EXPECT_EQ(day.sessions, int(store.sessionsOn(localDay(day.day).start).size()));
    }
    EXPECT_EQ(localDay(oct(25)).start.secsTo(localDay(oct(25)).end), 25 * 3600) << "is TZ=Europe/Berlin set?";
}

TEST_F(FortyDays, StreaksCountDaysOnTheAnchor)
{
    // On the anchor: 7 Oct; 10-16 Oct; 23-26 Oct; 3 Nov; 8-10 Nov. Today (20 min) not yet.
    EXPECT_EQ(summary().streaks.current, 3);
    EXPECT_EQ(summary().streaks.longest, 7);

    // With today on the anchor too, the run reaches today.
    clock.set(forty_days::at(11, 11, 11, 0));
    const qint64 id = store.startSession(QStringLiteral("Physics"), QString(), 40, QString());
    clock.set(forty_days::at(11, 11, 11, 40));
    store.endSession(id, clock.now(), 0, true, 0, 0);
    EXPECT_EQ(summary().streaks.current, 4);
}

TEST(AnchorStreaks, ARunEndsAtAGapAndTheCurrentOneNeedsTodayOrYesterday)
{
    const QDate today(2027, 3, 10);
    auto day = [&](int back, int minutes) { return DayTotal{today.addDays(-back), minutes, 1}; };
    struct Case {
        const char* name;
        std::vector<DayTotal> days;
        AnchorStreaks expected;
    } cases[] = {
        {"nothing", {}, {0, 0}},
        {"today only", {day(0, 60)}, {1, 1}},
        {"yesterday only", {day(1, 60)}, {1, 1}},
        {"ended the day before yesterday", {day(3, 60), day(2, 60)}, {0, 2}},
        {"a day under the anchor breaks the run", {day(3, 60), day(2, 59), day(1, 60), day(0, 90)}, {2, 2}},
        {"a day without sessions breaks the run", {day(5, 60), day(4, 60), day(3, 60), day(1, 60)}, {1, 3}},
        {"today not yet on the anchor", {day(2, 60), day(1, 60), day(0, 10)}, {2, 2}},
    };
    for (const Case& c : cases) {
        const AnchorStreaks streaks = anchorStreaks(c.days, today, 60);
        EXPECT_EQ(streaks.current, c.expected.current) << c.name;
        EXPECT_EQ(streaks.longest, c.expected.longest) << c.name;
    }
}

TEST_F(FortyDays, ThisWeekAgainstLastWeek)
{
    const WeeksSummary weeks = summary();
    // Mon 9 - Wed 11 Nov: 60 + 40 + 25 (halved) + 20 (quit); the running one is not counted.
    EXPECT_EQ(weeks.thisWeek.minutes, 145);
    EXPECT_EQ(weeks.thisWeek.finished, 2);
    EXPECT_EQ(weeks.thisWeek.halved, 1);
    EXPECT_EQ(weeks.thisWeek.quit, 1);
    // Mon 2 - Sun 8 Nov: 50 + 60 (over midnight) + 20 (quit) + 30 (halved) + 15 + 120.
    EXPECT_EQ(weeks.lastWeek.minutes, 295);
    EXPECT_EQ(weeks.lastWeek.finished, 4);
    EXPECT_EQ(weeks.lastWeek.halved, 1);
    EXPECT_EQ(weeks.lastWeek.quit, 1);
}

TEST_F(FortyDays, TheMonthsTopFiveSubjectsWhateverTheirCase)
{
    const WeeksSummary weeks = summary();
    // November: "LINEAR ALGEBRA " 50 + "linear algebra" 60; the empty subject (20) beats Statistik (15).
    const std::vector<std::pair<QString, int>> expected = {
        {forty_days::essay, 120},
        {QStringLiteral("linear algebra"), 110},
        {QStringLiteral("Physics"), 95},
        {QStringLiteral("Organic chemistry"), 80},
        {QString(), 20},
    };
    ASSERT_EQ(weeks.subjects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(weeks.subjects[i].subject, expected[i].first) << i;
        EXPECT_EQ(weeks.subjects[i].minutes, expected[i].second) << i;
    }
}

TEST(TopSubjects, GroupsByFoldedCaseAndShowsTheSpellingWithMostMinutes)
{
    const std::vector<SubjectTotal> typed = {
        {QStringLiteral("ökonomie"), 10}, {QStringLiteral("ÖKONOMIE"), 30}, {QStringLiteral(" Ökonomie "), 5},
        {QStringLiteral("Maths"), 20},    {QStringLiteral("maths"), 20},    {QStringLiteral("Nothing sat"), 0},
    };
    const std::vector<SubjectTotal> top = topSubjects(typed, 5);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].subject, QStringLiteral("ÖKONOMIE"));
    EXPECT_EQ(top[0].minutes, 45);
    // A tie goes to the spelling that sorts first.
    EXPECT_EQ(top[1].subject, QStringLiteral("Maths"));
    EXPECT_EQ(top[1].minutes, 40);
    EXPECT_EQ(topSubjects(typed, 1).size(), 1u);
}

TEST_F(FortyDays, UnlocksAndTimeAwayOfTheLatestTwentySessions)
{
    const std::vector<SessionMarks> latest = summary().latest;
    ASSERT_EQ(latest.size(), 20u);
    // Oldest first: from 15 October (the ninth closed session of 28) to this morning's quit.
    EXPECT_EQ(latest[2].absenceSeconds, 300); // 18 Oct
    EXPECT_EQ(latest[10].unlocksUsed, 2);     // 2 Nov
    EXPECT_EQ(latest[13].absenceSeconds, 90); // 5 Nov
    EXPECT_EQ(latest.back().unlocksUsed, 1);  // 11 Nov, 08:00
    int unlocks = 0;
    for (const SessionMarks& marks : latest)
        unlocks += marks.unlocksUsed;
    EXPECT_EQ(unlocks, 3);
}

TEST(WeeksSummaryEmpty, NoClosedSessionMeansNoHistory)
{
    TempFolder folder;
    ManualClock clock{forty_days::now()};
    Store store{clock};
    store.open(folder.file(QStringLiteral("quorvel.db")));
    // A running session is not history yet.
    store.startSession(QStringLiteral("Physics"), QString(), 50, QString());
    const WeeksSummary weeks = summarizeWeeks(store, clock.now(), 60);
    EXPECT_FALSE(weeks.hasHistory);
    EXPECT_TRUE(weeks.days.empty());
    EXPECT_EQ(weeks.streaks.longest, 0);
}

// Databases from before the look back get the index at their next start, and
// the sums are served from it.
TEST(HistoryIndex, AnOlderDatabaseGetsTheIndexAndTheSumsUseIt)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("quorvel.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(
            QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, started_ms INTEGER NOT NULL, "
                           "ended_ms INTEGER, planned_minutes INTEGER NOT NULL, context TEXT NOT NULL DEFAULT '', "
                           "unlocks_used INTEGER NOT NULL DEFAULT 0, phone_events INTEGER NOT NULL DEFAULT 0, "
                           "absence_seconds INTEGER NOT NULL DEFAULT 0, finished INTEGER NOT NULL DEFAULT 0)"));
        const qint64 start = forty_days::at(11, 10, 9, 0).toMSecsSinceEpoch();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO sessions(started_ms, ended_ms, planned_minutes, context, finished) "
                                      "VALUES(?, ?, 50, 'Physics', 1)"));
        insert.addBindValue(start);
        insert.addBindValue(start + 50 * 60000);
        ASSERT_TRUE(insert.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    ManualClock clock{forty_days::now()};
    Store store{clock};
    store.open(path);
    const std::vector<DayTotal> days = store.dayTotals();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].minutes, 50);
    EXPECT_EQ(store.periodTotals(localDay(nov(9)).start, localDay(nov(16)).start).finished, 1);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery plan(db);
        ASSERT_TRUE(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM sessions "
                                             "WHERE ended_ms IS NOT NULL AND started_ms >= 0 AND started_ms < 1")));
        QString steps;
        while (plan.next())
            steps += plan.value(3).toString() + u'\n';
        EXPECT_TRUE(steps.contains(QStringLiteral("sessions_by_start"))) << steps.toStdString();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

} // namespace
