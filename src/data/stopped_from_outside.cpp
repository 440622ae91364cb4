/*
 * Gives each session that was closed while nobody was there an excuse block in the journal, dated
 * at the row's own end, with the minutes sat and the minutes its clock still had.
 */
#include "data/stopped_from_outside.h"

#include "data/journal.h"

#include <algorithm>

QString stoppedFromOutsideExcuse(int minutesSat, int minutesLeft)
{
    return QStringLiteral("Nothing. Quorvel was stopped from outside (killed, crashed, or the computer went off) "
                          "and was not back before the clock ran out. %1 min sat, %2 min still to go.")
        .arg(minutesSat)
        .arg(minutesLeft);
}

void logStoppedFromOutside(const Journal& journal, const std::vector<SessionRow>& closed)
{
    for (const SessionRow& row : closed) {
        // The row ends at its last sign of life.
        const QDateTime end = row.endedAt.value_or(row.startedAt);
        // Wall time with pauses included, in whole minutes: 119 s gives 1. The floor of 0 covers
        // an end before the start.
        const qint64 fromStart = std::max<qint64>(0, row.startedAt.secsTo(end) / 60);
        const qint64 left = std::max<qint64>(0, end.secsTo(row.endsAt()) / 60);
        journal.logExcuse(end, row.context, int(fromStart), row.plannedMinutes,
                          stoppedFromOutsideExcuse(row.minutesSat(end), int(left)), row.why);
    }
}
