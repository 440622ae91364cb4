/*
 * Derives a session's elapsed time, minutes sat, end and live state from its stored row; the
 * caller passes the present moment, so no clock is read here.
 */
#include "data/session_row.h"

#include <algorithm>

std::chrono::milliseconds SessionRow::actual(const QDateTime& now) const
{
    const QDateTime end = endedAt.value_or(now);
    return std::chrono::milliseconds(end.toMSecsSinceEpoch() - startedAt.toMSecsSinceEpoch());
}

int SessionRow::minutesSat(const QDateTime& now) const
{
    const qint64 wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(actual(now)).count();
    // With 3000 seconds elapsed and 300 paused, 2700 remain, which is 45 minutes.
    const qint64 sat = wholeSeconds - pausedSeconds;
    // Floor division, so a negative remainder never rounds up to 0 early.
    const qint64 minutes = sat >= 0 ? sat / 60 : -((-sat + 59) / 60);
    return int(std::clamp<qint64>(minutes, 0, clockLength()));
}

QDateTime SessionRow::endsAt() const
{
    if (deadline)
        return *deadline;
    return startedAt.addSecs(qint64(clockLength()) * 60);
}

bool SessionRow::isLive(const QDateTime& now) const
{
    if (endedAt)
        return false;
    // A paused session stays live even past its end time.
    if (pauseStartedAt)
        return true;
    return now < endsAt();
}
