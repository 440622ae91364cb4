#pragma once

#include "data/session_row.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What decides a locked session, as the running program last knew it. The
// program hands these to its guardian, which outlives a kill; a restarted
// program takes them back and holds them against its row, which anybody with
// the file can edit.
struct SessionFacts {
    qint64 id = 0;
    qint64 startedMs = 0;
    qint64 deadlineMs = 0;
    int plannedMinutes = 0;
    int clockMinutes = 0;
    qint64 pausedSeconds = 0;
    std::optional<qint64> pauseStartedMs;
    QString pauseReason;
    QString allowedJson;
    int unlocksUsed = 0;
    // Enough to write the row again when it was deleted.
    QString context;
    QString why;
    QString objectivesJson;

    // One line of compact JSON; none back from text that is not such a line.
    QByteArray toJson() const;
    static std::optional<SessionFacts> fromJson(const QByteArray& json);

    // What an edit of `stored` (none: the row is gone) changed, one phrase
    // each, in the order a reader checks them; empty when nothing did. The
    // running program moves the deadline and the paused time a little between
    // two writes of its row, so these count only from `slackSeconds` on.
    QStringList changesIn(const std::optional<SessionRow>& stored, int slackSeconds = 30) const;
    // `stored` (or a new row) with these facts written over it, open again.
    SessionRow overwrite(const std::optional<SessionRow>& stored) const;
    // The clock had run out when these were last handed over, so a row that
    // says the session ended may well be its honest end.
    bool ranOutBy(const QDateTime& now) const;

    friend bool operator==(const SessionFacts&, const SessionFacts&) = default;
};

// "The session's record was changed while it was locked: …", for the excuses.
QString recordChangedText(const QStringList& changes);
