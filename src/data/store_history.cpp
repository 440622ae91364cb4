// The store's look back over closed sessions: sums that SQLite works out over
// the index on the start instant, so years of history never come up row by row.
#include "data/store.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

// minutesSat in SQL: whole seconds sat less the pauses, in whole minutes,
// between 0 and the clock's length. SQLite's integer division truncates like
// the C++ one, and anything below a minute is clamped to 0 either way.
#define QUORVEL_MINUTES_SAT                                                                                            \
    "MAX(0, MIN(((ended_ms - started_ms) / 1000 - paused_seconds) / 60, "                                              \
    "CASE WHEN clock_minutes >= 1 THEN clock_minutes ELSE planned_minutes END))"

// SQLite and Qt both ask the C library for the local time, so a row's day here
// is the day localDayOf gives it, whatever the clocks did that night.
#define QUORVEL_LOCAL_DAY "date(started_ms / 1000, 'unixepoch', 'localtime')"

#define QUORVEL_HALVED "(clock_minutes >= 1 AND clock_minutes < planned_minutes)"

std::vector<DayTotal> Store::dayTotals()
{
    QSqlQuery& q = _prepared(QStringLiteral("SELECT " QUORVEL_LOCAL_DAY " AS day, SUM(" QUORVEL_MINUTES_SAT
                                            "), COUNT(*) FROM sessions WHERE ended_ms IS NOT NULL "
                                            "GROUP BY day ORDER BY day"));
    _run(q);
    std::vector<DayTotal> days;
    while (q.next())
        days.push_back({QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toInt(), q.value(2).toInt()});
    q.finish();
    return days;
}

PeriodTotals Store::periodTotals(const QDateTime& from, const QDateTime& to)
{
    QSqlQuery& q =
        _prepared(QStringLiteral("SELECT COALESCE(SUM(" QUORVEL_MINUTES_SAT "), 0), "
                                 "COALESCE(SUM(finished = 1 AND NOT " QUORVEL_HALVED "), 0), "
                                 "COALESCE(SUM(finished = 1 AND " QUORVEL_HALVED "), 0), "
                                 "COALESCE(SUM(finished <> 1), 0) "
                                 "FROM sessions WHERE ended_ms IS NOT NULL AND started_ms >= ? AND started_ms < ?"));
    q.addBindValue(from.toMSecsSinceEpoch());
    q.addBindValue(to.toMSecsSinceEpoch());
    _run(q);
    PeriodTotals totals;
    if (q.next())
        totals = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    q.finish();
    return totals;
}

std::vector<SubjectTotal> Store::subjectTotals(const QDateTime& from, const QDateTime& to)
{
    QSqlQuery& q = _prepared(QStringLiteral("SELECT context, SUM(" QUORVEL_MINUTES_SAT ") FROM sessions "
                                            "WHERE ended_ms IS NOT NULL AND started_ms >= ? AND started_ms < ? "
                                            "GROUP BY context"));
    q.addBindValue(from.toMSecsSinceEpoch());
    q.addBindValue(to.toMSecsSinceEpoch());
    _run(q);
    std::vector<SubjectTotal> subjects;
    while (q.next())
        subjects.push_back({q.value(0).toString(), q.value(1).toInt()});
    q.finish();
    return subjects;
}

std::vector<SessionMarks> Store::latestMarks(int count)
{
    QSqlQuery& q = _prepared(QStringLiteral("SELECT unlocks_used, absence_seconds FROM sessions "
                                            "WHERE ended_ms IS NOT NULL ORDER BY started_ms DESC LIMIT ?"));
    q.addBindValue(count);
    _run(q);
    std::vector<SessionMarks> marks;
    while (q.next())
        marks.push_back({q.value(0).toInt(), q.value(1).toInt()});
    q.finish();
    std::reverse(marks.begin(), marks.end());
    return marks;
}

std::vector<StoredSession> Store::allSessions()
{
    QSqlQuery& q = _prepared(QStringLiteral("SELECT * FROM sessions ORDER BY started_ms, id"));
    _run(q);
    const int finished = q.record().indexOf(QStringLiteral("finished"));
    std::vector<StoredSession> rows;
    while (q.next())
        rows.push_back({_rowFrom(q), q.value(finished).toInt() == 1});
    q.finish();
    return rows;
}
