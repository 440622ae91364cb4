#include "data/store.h"

#include "core/clock.h"
#include "core/local_day.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace {

QVariant msOrNull(const std::optional<QDateTime>& instant)
{
    // The null still carries an integer type, so the driver binds SQL NULL and not 0, which would
    // read back as an instant in 1970.
    return instant ? QVariant(instant->toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

std::optional<QDateTime> instantOrNone(const QVariant& value)
{
    // NULL must be told apart before the conversion, because toLongLong() turns it into 0, a valid
    // instant.
    if (value.isNull())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// Qt binds a null QString as SQL NULL; every text column is NOT NULL, so an
// empty text must reach SQLite as ''.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString sqliteMessage(const QSqlError& error)
{
    const QString text = error.databaseText();
    // Falls back to Qt's combined text when the database gave none, as may happen when the driver
    // itself fails.
    return text.isEmpty() ? error.text() : text;
}

}  // namespace

// Qt keeps connections in one registry per process, keyed by name, and adding a name twice
// replaces the first connection. The random part lets several stores live side by side.
Store::Store(const Clock& clock)
    : _clock(clock), _connectionName(QStringLiteral("quorvel-store-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Store::~Store()
{
    // The order matters: queries hold on to the connection, and so does _db. Both must be gone
    // before removeDatabase, or Qt warns that the connection is still in use and its queries stop
    // working.
    qDeleteAll(_statements);
    _statements.clear();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

void Store::open(const QString& databasePath)
{
    const QFileInfo file(databasePath);
    // mkpath also succeeds when the folder is already there, so only a real failure throws.
    if (!QDir().mkpath(file.absolutePath()))
        throw StoreError("unable to create the folder " + file.absolutePath().toStdString());
    // Has to be asked before _db.open(), which creates the file. It is what keeps the clean-up
    // below from deleting a database that existed before this call.
    const bool isNew = !file.exists();
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    _db.setDatabaseName(databasePath);
    try {
        if (!_db.open())
            throw StoreError(sqliteMessage(_db.lastError()).toStdString());
        // WAL goes first because NORMAL leans on it: commits then skip the sync to disk, so a
        // power cut can lose the latest ones but leaves the database consistent.
        _exec(QStringLiteral("PRAGMA journal_mode = WAL;"));
        _exec(QStringLiteral("PRAGMA synchronous = NORMAL;"));
        _migrate();
    } catch (const StoreError&) {
        // A database begun on a full disk is a torn file that no later start
        // could open: what this open created goes again.
        if (isNew)
            _removeNewFiles(databasePath);
        // The caller still gets the first error; the clean-up does not replace it.
        throw;
    }
}

void Store::_removeNewFiles(const QString& databasePath)
{
    // Statements go before the connection they were prepared on, and the connection closes before
    // the files are removed, since Windows refuses to delete an open file. The suffixes are the
    // side files SQLite keeps next to a database; removing one that does not exist does no harm.
    qDeleteAll(_statements);
    _statements.clear();
    _db.close();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(databasePath + suffix);
}

void Store::_exec(const QString& sql)
{
    QSqlQuery query(_db);
    if (!query.exec(sql))
        throw StoreError(sqliteMessage(query.lastError()).toStdString());
}

// Looks the statement up by its exact SQL text, so a call that builds the same text gets the same
// query object back. Callers must therefore bind every placeholder again before each run, and a
// reader should call finish() when done, or the cached statement stays active and holds its read
// open.
QSqlQuery& Store::_prepared(const QString& sql)
{
    auto it = _statements.find(sql);
    if (it == _statements.end()) {
        auto* query = new QSqlQuery(_db);
        if (!query->prepare(sql)) {
            const QString message = sqliteMessage(query->lastError());
            // Not in the hash yet, so nothing else would free it.
            delete query;
            throw StoreError(message.toStdString());
        }
        it = _statements.insert(sql, query);
    }
    // The hash stores pointers, so this reference stays valid when later insertions make the hash
    // grow. It dies when _statements is cleared, in _migrate, _removeNewFiles or the destructor.
    return **it;
}

void Store::_run(QSqlQuery& query)
{
    if (!query.exec())
        throw StoreError(sqliteMessage(query.lastError()).toStdString());
}

bool Store::_hasColumn(const QString& column)
{
    // table_info yields one row per column, and none for a table that does not exist, which makes
    // the answer false. The query is local and not cached because the layout changes between calls
    // during _migrate.
    QSqlQuery query(_db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(sessions)")))
        throw StoreError(sqliteMessage(query.lastError()).toStdString());
    while (query.next()) {
        if (query.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

void Store::_migrate()
{
    // Statements prepared against an older layout would be stale after this.
    qDeleteAll(_statements);
    _statements.clear();

    QSqlQuery exists(_db);
    exists.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    exists.addBindValue(QStringLiteral("sessions"));
    _run(exists);
    const bool hasSessions = exists.next();
    exists.finish();
    if (hasSessions && !_hasColumn(QStringLiteral("started_ms")))
        _exec(QStringLiteral("DROP TABLE sessions"));

    _exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                         "key TEXT NOT NULL PRIMARY KEY, "
                         "value TEXT NOT NULL)"));
    _exec(QStringLiteral("CREATE TABLE IF NOT EXISTS sessions ("
                         "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "started_ms INTEGER NOT NULL, "
                         "ended_ms INTEGER, "
                         "planned_minutes INTEGER NOT NULL, "
                         "context TEXT NOT NULL DEFAULT '', "
                         "why TEXT NOT NULL DEFAULT '', "
                         "clock_minutes INTEGER NOT NULL DEFAULT 0, "
                         "unlocks_used INTEGER NOT NULL DEFAULT 0, "
                         "phone_events INTEGER NOT NULL DEFAULT 0, "
                         "absence_seconds INTEGER NOT NULL DEFAULT 0, "
                         "finished INTEGER NOT NULL DEFAULT 0, "
                         "allowed_json TEXT NOT NULL DEFAULT '', "
                         "kept_json TEXT NOT NULL DEFAULT '')"));

    for (const char* column : {"allowed_json", "kept_json", "why"}) {
        const QString name = QString::fromLatin1(column);
        if (!_hasColumn(name))
            _exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN ") + name + QStringLiteral(" TEXT NOT NULL DEFAULT ''"));
    }
    const std::pair<const char*, const char*> later[] = {
        {"clock_minutes", "INTEGER NOT NULL DEFAULT 0"},
        {"paths_json", "TEXT NOT NULL DEFAULT ''"},
        {"paused_seconds", "INTEGER NOT NULL DEFAULT 0"},
        {"last_seen_ms", "INTEGER"},
        {"objectives_json", "TEXT NOT NULL DEFAULT ''"},
        {"objective_results_json", "TEXT NOT NULL DEFAULT ''"},
        {"deadline_ms", "INTEGER"},
        {"pause_started_ms", "INTEGER"},
        {"pause_reason", "TEXT NOT NULL DEFAULT ''"},
        {"seal", "TEXT NOT NULL DEFAULT ''"},
    };
    // Rows closed before seals existed start the chain; every later one is sealed.
    const bool sealed = _hasColumn(QStringLiteral("seal"));
    for (const auto& [column, type] : later) {
        const QString name = QString::fromLatin1(column);
        if (!_hasColumn(name))
            _exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN ") + name + QLatin1Char(' ') + QString::fromLatin1(type));
    }
    if (!sealed)
        _exec(QStringLiteral("INSERT OR IGNORE INTO settings(key, value) "
                             "SELECT 'sealed_from_id', COALESCE(MAX(id), 0) + 1 FROM sessions"));
    // Looking back adds up closed sessions by their start: the index holds
    // every column those sums read, so they never touch the wide rows.
    _exec(QStringLiteral("CREATE INDEX IF NOT EXISTS sessions_by_start ON sessions("
                         "started_ms, ended_ms, paused_seconds, clock_minutes, planned_minutes, finished)"));
}

std::vector<SessionRow> Store::closeDanglingSessions(std::optional<qint64> ending)
{
    const QString dangling = QStringLiteral(
        "WHERE ended_ms IS NULL AND pause_started_ms IS NULL AND id IS NOT ? AND "
        "COALESCE(deadline_ms, started_ms + (CASE WHEN clock_minutes > 0 THEN clock_minutes ELSE planned_minutes END) * 60000) <= ?");
    const qint64 now = _clock.nowMs();
    // Read first, then close the same rows: one program holds the database,
    // so nothing changes them in between.
    QSqlQuery& select = _prepared(QStringLiteral("SELECT * FROM sessions ") + dangling + QStringLiteral(" ORDER BY started_ms"));
    const QVariant endingId = ending ? QVariant(*ending) : QVariant(QMetaType(QMetaType::LongLong));
    select.addBindValue(endingId);
    select.addBindValue(now);
    _run(select);
    std::vector<SessionRow> closed;
    while (select.next()) {
        SessionRow row = _rowFrom(select);
        row.endedAt = row.lastSeenAt.value_or(row.startedAt);
        closed.push_back(std::move(row));
    }
    select.finish();

    QSqlQuery& update = _prepared(QStringLiteral("UPDATE sessions SET ended_ms = COALESCE(last_seen_ms, started_ms) ") + dangling);
    update.addBindValue(endingId);
    update.addBindValue(now);
    _run(update);
    for (const SessionRow& row : closed)
        _sealRow(row.id);
    return closed;
}

SessionRow Store::_rowFrom(const QSqlQuery& q)
{
    // Columns are found by name because their order differs between a table made new and one grown
    // by ALTER TABLE. The query must select all of them: a missing name gives index -1 and an
    // invalid value, which would read as 0 or empty.
    const QSqlRecord r = q.record();
    auto textAt = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))).toString(); };
    auto value = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
    const QVariant finished = value("finished");
    // SQLite lets a row hold text in an INTEGER column, and toInt() would quietly turn such text
    // into 0. NULL passes. SessionRow gets no finished field here; allSessions reads that column
    // itself.
    if (!finished.isNull() && finished.metaType().id() != QMetaType::LongLong && finished.metaType().id() != QMetaType::Int)
        throw StoreError("sessions.finished is not an integer");

    SessionRow row;
    row.id = value("id").toLongLong();
    row.startedAt = QDateTime::fromMSecsSinceEpoch(value("started_ms").toLongLong());
    row.endedAt = instantOrNone(value("ended_ms"));
    row.plannedMinutes = value("planned_minutes").toInt();
    row.context = textAt("context");
    row.why = textAt("why");
    row.clockMinutes = value("clock_minutes").toInt();
    row.unlocksUsed = value("unlocks_used").toInt();
    row.phoneEvents = value("phone_events").toInt();
    row.absenceSeconds = value("absence_seconds").toInt();
    row.allowedJson = textAt("allowed_json");
    row.keptJson = textAt("kept_json");
    row.pathsJson = textAt("paths_json");
    row.pausedSeconds = value("paused_seconds").toLongLong();
    row.lastSeenAt = instantOrNone(value("last_seen_ms"));
    row.objectivesJson = textAt("objectives_json");
    row.objectiveResultsJson = textAt("objective_results_json");
    row.deadline = instantOrNone(value("deadline_ms"));
    row.pauseStartedAt = instantOrNone(value("pause_started_ms"));
    row.pauseReason = textAt("pause_reason");
    return row;
}

std::optional<SessionRow> Store::liveSession()
{
    // Only the newest open row is considered; older open ones are left to closeDanglingSessions.
    QSqlQuery& q = _prepared(QStringLiteral("SELECT * FROM sessions WHERE ended_ms IS NULL ORDER BY started_ms DESC LIMIT 1"));
    _run(q);
    std::optional<SessionRow> row;
    if (q.next())
        row = _rowFrom(q);
    q.finish();
    // An open row that is no longer live gives nothing, and it stays open in the table because
    // this call does not write.
    if (row && row->isLive(_clock.now()))
        return row;
    return std::nullopt;
}

std::optional<SessionRow> Store::session(qint64 id)
{
    QSqlQuery& q = _prepared(QStringLiteral("SELECT * FROM sessions WHERE id = ?"));
    q.addBindValue(id);
    _run(q);
    std::optional<SessionRow> row;
    if (q.next())
        row = _rowFrom(q);
    q.finish();
    return row;
}

void Store::reopenSession(const SessionRow& row)
{
    QSqlQuery& q = _prepared(QStringLiteral(
        "INSERT INTO sessions(id, started_ms, planned_minutes, clock_minutes, deadline_ms, paused_seconds, "
        "pause_started_ms, pause_reason, allowed_json, unlocks_used, context, why, objectives_json, last_seen_ms) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
        "started_ms = excluded.started_ms, planned_minutes = excluded.planned_minutes, "
        "clock_minutes = excluded.clock_minutes, deadline_ms = excluded.deadline_ms, "
        "paused_seconds = excluded.paused_seconds, pause_started_ms = excluded.pause_started_ms, "
        "pause_reason = excluded.pause_reason, allowed_json = excluded.allowed_json, "
        "unlocks_used = excluded.unlocks_used, context = excluded.context, why = excluded.why, "
        "objectives_json = excluded.objectives_json, last_seen_ms = excluded.last_seen_ms, "
        "ended_ms = NULL, finished = 0, seal = ''"));
    q.addBindValue(row.id);
    q.addBindValue(row.startedAt.toMSecsSinceEpoch());
    q.addBindValue(row.plannedMinutes);
    q.addBindValue(row.clockMinutes);
    q.addBindValue(msOrNull(row.deadline));
    q.addBindValue(row.pausedSeconds);
    q.addBindValue(msOrNull(row.pauseStartedAt));
    q.addBindValue(text(row.pauseReason));
    q.addBindValue(text(row.allowedJson));
    q.addBindValue(row.unlocksUsed);
    q.addBindValue(text(row.context));
    q.addBindValue(text(row.why));
    q.addBindValue(text(row.objectivesJson));
    q.addBindValue(msOrNull(row.lastSeenAt));
    _run(q);
}

// Planned and clock minutes start out equal; saveTimer can change the clock later while the plan
// stays. last_seen_ms starts at the start instant, so a session never heard from again closes with
// no time sat. deadline_ms stays NULL until the first saveTimer. The returned id is what the save
// calls and endSession take.
qint64 Store::startSession(const QString& subject, const QString& objectivesJson, int plannedMinutes, const QString& why)
{
    const qint64 now = _clock.nowMs();
    QSqlQuery& q = _prepared(QStringLiteral(
        "INSERT INTO sessions(started_ms, planned_minutes, clock_minutes, context, why, objectives_json, last_seen_ms) "
        "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(now);
    q.addBindValue(plannedMinutes);
    q.addBindValue(plannedMinutes);
    q.addBindValue(text(subject));
    q.addBindValue(text(why));
    q.addBindValue(text(objectivesJson));
    q.addBindValue(now);
    _run(q);
    return q.lastInsertId().toLongLong();
}

void Store::saveTimer(qint64 id, int clockMinutes, const QDateTime& deadline, const QString& pauseReason,
                      const std::optional<QDateTime>& pauseStart, qint64 pausedSeconds)
{
    // Each value replaces the stored one, so pausedSeconds is the total so far and not an
    // increment. A set pauseStart keeps closeDanglingSessions away from the row; passing none
    // clears it. The write counts as a sign of life as well.
    QSqlQuery& q = _prepared(QStringLiteral(
        "UPDATE sessions SET deadline_ms = ?, clock_minutes = ?, paused_seconds = ?, pause_started_ms = ?, "
        "pause_reason = ?, last_seen_ms = ? WHERE id = ?"));
    q.addBindValue(deadline.toMSecsSinceEpoch());
    q.addBindValue(clockMinutes);
    q.addBindValue(pausedSeconds);
    q.addBindValue(msOrNull(pauseStart));
    q.addBindValue(text(pauseReason));
    q.addBindValue(_clock.nowMs());
    q.addBindValue(id);
    _run(q);
}

void Store::heartbeat(qint64 id, qint64 pausedSeconds)
{
    // Moves the instant at which closeDanglingSessions would end this session, so what is lost
    // after a crash is the time since the last beat. An id without a row changes nothing and
    // raises no error, as with the other updates by id.
    QSqlQuery& q = _prepared(QStringLiteral("UPDATE sessions SET last_seen_ms = ?, paused_seconds = ? WHERE id = ?"));
    q.addBindValue(_clock.nowMs());
    q.addBindValue(pausedSeconds);
    q.addBindValue(id);
    _run(q);
}

void Store::saveWorkspace(qint64 id, const QString& allowedJson, const QString& keptJson, const QString& pathsJson,
                          int unlocksUsed)
{
    // Leaves last_seen_ms alone: saving the workspace is not a sign of life.
    QSqlQuery& q = _prepared(QStringLiteral(
        "UPDATE sessions SET allowed_json = ?, kept_json = ?, unlocks_used = ?, paths_json = ? WHERE id = ?"));
    q.addBindValue(text(allowedJson));
    q.addBindValue(text(keptJson));
    q.addBindValue(unlocksUsed);
    q.addBindValue(text(pathsJson));
    q.addBindValue(id);
    _run(q);
}

void Store::saveObjectiveResults(qint64 id, const QString& resultsJson)
{
    QSqlQuery& q = _prepared(QStringLiteral("UPDATE sessions SET objective_results_json = ? WHERE id = ?"));
    q.addBindValue(text(resultsJson));
    q.addBindValue(id);
    _run(q);
}

void Store::endSession(qint64 id, const QDateTime& endedAt, qint64 absenceSeconds, bool finished, int phoneEvents,
                       int unlocksUsed)
{
    QSqlQuery& q = _prepared(QStringLiteral(
        "UPDATE sessions SET ended_ms = ?, finished = ?, unlocks_used = ?, phone_events = ?, absence_seconds = ? WHERE id = ?"));
    q.addBindValue(endedAt.toMSecsSinceEpoch());
    q.addBindValue(finished ? 1 : 0);
    q.addBindValue(unlocksUsed);
    q.addBindValue(phoneEvents);
    q.addBindValue(absenceSeconds);
    q.addBindValue(id);
    _run(q);
    _sealRow(id);
}

std::vector<SessionRow> Store::sessionsOn(const QDateTime& day)
{
    const LocalDay window = localDayOf(day);
    // The start decides the day and the window leaves out its end: a session from 23:50 to 00:40
    // belongs wholly to the first day, and one starting at midnight to the next.
    QSqlQuery& q = _prepared(QStringLiteral(
        "SELECT * FROM sessions WHERE ended_ms IS NOT NULL AND started_ms >= ? AND started_ms < ? ORDER BY started_ms"));
    q.addBindValue(window.start.toMSecsSinceEpoch());
    q.addBindValue(window.end.toMSecsSinceEpoch());
    _run(q);
    std::vector<SessionRow> rows;
    while (q.next())
        rows.push_back(_rowFrom(q));
    q.finish();
    return rows;
}

int Store::minutesFocusedOn(const QDateTime& day)
{
    const QDateTime now = _clock.now();
    int total = 0;
    // sessionsOn returns closed rows only, so a session still running adds nothing yet.
    for (const SessionRow& row : sessionsOn(day))
        total += row.minutesSat(now);
    return total;
}

// A key never stored gives nullopt, while one stored as '' gives an empty string.
std::optional<QString> Store::getSetting(const QString& key)
{
    QSqlQuery& q = _prepared(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    q.addBindValue(text(key));
    _run(q);
    std::optional<QString> value;
    if (q.next())
        value = q.value(0).toString();
    q.finish();
    return value;
}

void Store::setSetting(const QString& key, const QString& value)
{
    // One statement inserts or overwrites. It relies on key being the primary key; excluded.value
    // is the value the refused insert carried.
    QSqlQuery& q = _prepared(QStringLiteral(
        "INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    q.addBindValue(text(key));
    q.addBindValue(text(value));
    _run(q);
}
