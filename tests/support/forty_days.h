#pragma once

// Forty days of sessions, 3 October to 11 November 2026, in Europe/Berlin
// (the clocks go back in the night of 25 October). The values the tests
// expect are worked out by hand from this table, not from the code.
#include "core/clock.h"
#include "data/store.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace forty_days {

struct Session {
    QDateTime start;
    int realMinutes; // from start to end on the wall, pauses included; none while running
    int planned;
    int clock = 0; // below planned when halved; 0 keeps the planned minutes
    int pausedSeconds = 0;
    bool finished = true;
    QString subject;
    int unlocks = 0;
    int phone = 0;
    int awaySeconds = 0;
    QString objectives = {}; // JSON, as the session writes it
    QString results = {};
    bool open = false; // still running at `now`
};

inline QDateTime at(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

inline const QString essay = QStringLiteral("Essay, draft 2\nintro \"hook\"");
inline const QString statistics = QStringLiteral("Statistik für Ökonomen");

// Wednesday 11 November, half past ten, a session running since ten.
inline QDateTime now()
{
    return at(11, 11, 10, 30);
}
inline constexpr int anchor = 60;

inline std::vector<Session> table()
{
    const QString linear = QStringLiteral("Linear algebra");
    const QString organic = QStringLiteral("Organic chemistry");
    const QString physics = QStringLiteral("Physics");
    return {
        {at(10, 3, 9, 0), 50, 50, 0, 0, true, linear, 0, 0, 0, QStringLiteral("[\"Chapter 4 read\"]"),
         QStringLiteral("[true]")},
        {at(10, 5, 14, 0), 30, 50, 0, 0, false, QStringLiteral("linear Algebra"), 1, 0, 120},
        {at(10, 7, 10, 0), 90, 90, 0, 0, true, organic},
        // Seven days in a row on the anchor.
        {at(10, 10, 8, 0), 60, 60, 0, 0, true, linear},
        {at(10, 11, 8, 0), 60, 60, 0, 0, true, organic},
        {at(10, 12, 8, 0), 60, 60, 0, 0, true, linear},
        {at(10, 13, 8, 0), 60, 60, 0, 0, true, organic},
        {at(10, 14, 8, 0), 60, 60, 0, 0, true, linear},
        {at(10, 15, 8, 0), 60, 60, 0, 0, true, organic},
        {at(10, 16, 8, 0), 60, 60, 0, 0, true, linear},
        {at(10, 18, 19, 0), 45, 60, 0, 0, false, QString(), 0, 0, 300},
        // Four days on the anchor around the change of the clocks.
        {at(10, 23, 9, 0), 70, 70, 0, 0, true, physics},
        // Over midnight: all of it counts on the 24th.
        {at(10, 24, 23, 30), 120, 120, 0, 0, true, physics},
        // 01:30 to 02:00 on the wall, 90 minutes of real time.
        {at(10, 25, 1, 30), 90, 90, 0, 0, true, essay, 0, 0, 0,
         QStringLiteral("[\"Intro rewritten\",\"Sources, checked\"]"), QStringLiteral("[true,false]")},
        // The 25th has 25 hours: this is still that day.
        {at(10, 25, 23, 30), 40, 40, 0, 0, true, physics},
        // A ten-minute pause: 70 minutes on the wall, 60 sat.
        {at(10, 26, 7, 0), 70, 60, 0, 600, true, physics},
        {at(10, 27, 10, 0), 30, 60, 30, 0, true, physics},
        {at(10, 30, 16, 0), 25, 50, 0, 0, false, QStringLiteral("   ")},
        // Last week, Monday 2 to Sunday 8 November.
        {at(11, 2, 9, 0), 50, 50, 0, 0, true, QStringLiteral("LINEAR ALGEBRA "), 2},
        {at(11, 3, 23, 40), 60, 60, 0, 0, true, organic},
        {at(11, 4, 10, 0), 20, 60, 0, 0, false, organic, 0, 2},
        {at(11, 5, 9, 0), 30, 60, 30, 0, true, physics, 0, 0, 90},
        {at(11, 6, 15, 0), 15, 15, 0, 0, true, statistics},
        {at(11, 8, 9, 0), 120, 120, 0, 0, true, essay, 0, 0, 0, QStringLiteral("[\"Conclusion\"]")},
        // This week, from Monday 9 November.
        {at(11, 9, 8, 0), 60, 60, 0, 0, true, QStringLiteral("linear algebra")},
        {at(11, 10, 8, 0), 40, 40, 0, 0, true, physics},
        {at(11, 10, 13, 0), 25, 50, 25, 0, true, physics},
        {at(11, 11, 8, 0), 20, 50, 0, 0, false, QString(), 1},
        {at(11, 11, 10, 0), 0, 50, 0, 0, false, organic, 0, 0, 0, {}, {}, true},
    };
}

// Writes the table through the store's own operations, moving the clock as a
// session would, and leaves the clock at now().
inline void fill(Store& store, ManualClock& clock)
{
    for (const Session& s : table()) {
        clock.set(s.start);
        const qint64 id = store.startSession(s.subject, s.objectives, s.planned, QString());
        const int clockMinutes = s.clock > 0 ? s.clock : s.planned;
        store.saveTimer(id, clockMinutes, s.start.addSecs(qint64(clockMinutes) * 60 + s.pausedSeconds), QString(),
                        std::nullopt, s.pausedSeconds);
        if (s.open)
            continue;
        clock.set(s.start.addSecs(qint64(s.realMinutes) * 60));
        store.saveWorkspace(id, QString(), QString(), QString(), s.unlocks);
        store.endSession(id, clock.now(), s.awaySeconds, s.finished, s.phone, s.unlocks);
        if (!s.results.isEmpty())
            store.saveObjectiveResults(id, s.results);
    }
    clock.set(now());
}

} // namespace forty_days
