#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// One row of the sessions table, as read back from the store.
struct SessionRow {
    qint64 id = 0;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt;
    int plannedMinutes = 0;
    QString context;
    QString why;
    int clockMinutes = 0;
    int unlocksUsed = 0;
    int phoneEvents = 0;
    int absenceSeconds = 0;
    QString allowedJson;
    QString keptJson;
    QString pathsJson;
    qint64 pausedSeconds = 0;
    std::optional<QDateTime> lastSeenAt;
    QString objectivesJson;
    QString objectiveResultsJson;
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> pauseStartedAt;
    QString pauseReason;

    // The clock's length: clockMinutes, or plannedMinutes for rows written
    // before clock_minutes existed (0 there).
    int clockLength() const { return clockMinutes >= 1 ? clockMinutes : plannedMinutes; }
    // From start to end, or to now while the row is open.
    std::chrono::milliseconds actual(const QDateTime& now) const;
    // Minutes actually sat (pauses excluded), capped by the clock's length.
    int minutesSat(const QDateTime& now) const;
    QDateTime endsAt() const;
    bool isLive(const QDateTime& now) const;
};
