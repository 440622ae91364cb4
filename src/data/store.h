#pragma once

#include "data/history_totals.h"
#include "data/session_row.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class Clock;
class QSqlQuery;

// A database failure, carrying SQLite's own message. Only start-up sees these.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A row as the export writes it: the row, and whether its clock ran out.
struct StoredSession {
    SessionRow row;
    bool finished = false;
};

// The SQLite database of sessions and settings. Every call runs synchronously
// on the caller's thread; statements are prepared once and reused.
class Store {
public:
    explicit Store(const Clock& clock);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Creates the folder, opens the file, sets WAL + NORMAL, migrates.
    void open(const QString& databasePath);

    // Closes the open rows whose clock ran out while no program ran, and
    // returns them as closed; `ending` is a row whose end is on its way.
    std::vector<SessionRow> closeDanglingSessions(std::optional<qint64> ending = std::nullopt);
    std::optional<SessionRow> liveSession();
    // The row with this id, open or closed; none when there is no such row.
    std::optional<SessionRow> session(qint64 id);
    // Writes the session-deciding columns of `row` over the row with its id
    // (or writes it anew when it is gone) and opens it again; the rest of an
    // existing row stays as it is.
    void reopenSession(const SessionRow& row);
    qint64 startSession(const QString& subject, const QString& objectivesJson, int plannedMinutes,
                        const QString& why);
    void saveTimer(qint64 id, int clockMinutes, const QDateTime& deadline, const QString& pauseReason,
                   const std::optional<QDateTime>& pauseStart, qint64 pausedSeconds);
    void heartbeat(qint64 id, qint64 pausedSeconds);
    void saveWorkspace(qint64 id, const QString& allowedJson, const QString& keptJson,
                       const QString& pathsJson, int unlocksUsed);
    void saveObjectiveResults(qint64 id, const QString& resultsJson);
    // `endedAt` is when the session ended, which a write delayed by a full disk keeps.
    void endSession(qint64 id, const QDateTime& endedAt, qint64 absenceSeconds, bool finished, int phoneEvents,
                    int unlocksUsed);
    std::vector<SessionRow> sessionsOn(const QDateTime& day);
    int minutesFocusedOn(const QDateTime& day);

    // Looking back over closed sessions: SQL aggregates over the index on the
    // start instant. Days are local, a session counting on the day it started.

    // Every day that has a closed session, oldest first.
    std::vector<DayTotal> dayTotals();
    // The closed sessions that started in [from, to).
    PeriodTotals periodTotals(const QDateTime& from, const QDateTime& to);
    // Minutes per subject as typed, of the closed sessions that started in [from, to).
    std::vector<SubjectTotal> subjectTotals(const QDateTime& from, const QDateTime& to);
    // The latest `count` closed sessions, oldest first.
    std::vector<SessionMarks> latestMarks(int count);
    // Every row, open ones too, oldest first: what the CSV export writes.
    std::vector<StoredSession> allSessions();

    // Where the closed rows' chain of seals first does not hold: the session
    // whose row was edited, closed by hand or put in. Rows closed before
    // there were seals start the chain. None when it holds.
    std::optional<QString> firstBrokenSeal();

    std::optional<QString> getSetting(const QString& key);
    void setSetting(const QString& key, const QString& value);

    const Clock& clock() const { return _clock; }

private:
    void _migrate();
    void _removeNewFiles(const QString& databasePath);
    bool _hasColumn(const QString& column);
    void _exec(const QString& sql);
    QSqlQuery& _prepared(const QString& sql);
    void _run(QSqlQuery& query);
    static SessionRow _rowFrom(const QSqlQuery& query);
    // Seals a row just closed, over the seal of the closed row before it.
    void _sealRow(qint64 id);

    const Clock& _clock;
    QString _connectionName;
    QSqlDatabase _db;
    QHash<QString, QSqlQuery*> _statements;
};
