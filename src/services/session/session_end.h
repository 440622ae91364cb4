#pragma once

#include "data/certificate.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Everything ending a session writes, taken at the moment it ended. The end
// is written as steps in a fixed order; `stepsDone` says how far that got, so
// an end the store refused can be finished after a restart without writing a
// step twice.
struct SessionEnd {
    // The file beside the journals that keeps an unfinished end over a restart.
    static constexpr auto fileName = "unsaved_session_end.json";
    static QString pathIn(const QString& dataFolder);

    std::optional<qint64> sessionId;
    QString what;
    QString why;
    QString block;  // the day plan's block the session was for, if any
    bool finished = false;
    bool halved = false;
    int plannedMinutes = 0;
    int clockMinutes = 0;
    std::optional<QDateTime> startedAt;
    QDateTime endedAt;
    QDate day;  // whose minutes the session counts towards
    qint64 pausedSeconds = 0;
    qint64 awaySeconds = 0;
    int phoneEvents = 0;
    int unlocksUsed = 0;
    std::optional<QString> excuse;
    // The running row's clock and lists, when the store had refused them.
    bool rowBehind = false;
    std::optional<QDateTime> deadline;
    QString pauseReason;
    std::optional<std::array<QString, 3>> lists;  // allowed, kept, paths
    // Decided by the day's anchor once the row was closed; signed after.
    std::optional<Certificate> certificate;
    int stepsDone = 0;

    QByteArray toJson() const;
    // Nothing for text that is not a whole end.
    static std::optional<SessionEnd> fromJson(const QByteArray& text);
};
