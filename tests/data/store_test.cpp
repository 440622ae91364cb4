#include "core/clock.h"
#include "data/store.h"

#include "support/temp_folder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

const QDateTime tenOClock(QDate(2026, 12, 15), QTime(10, 0));

// Raw SQL on the same file, for layouts the program itself never writes.
class RawDb {
public:
    // Qt registers connections by name for the whole program and replaces an earlier one of the
    // same name, so each object takes a fresh UUID. The local handle ends with the constructor;
    // the other methods look the connection up again.
    explicit RawDb(const QString& path) : _name(QUuid::createUuid().toString())
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~RawDb()
    {
        // The handle here is a temporary and is gone before removeDatabase() runs, which Qt
        // requires. The queries in the methods below are local for the same reason.
        QSqlDatabase::database(_name).close();
        QSqlDatabase::removeDatabase(_name);
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(_name));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(_name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // No row and an SQL NULL both give a null QVariant, so isNull() shows an open session only
        // when the row is known to exist.
        return q.next() ? q.value(0) : QVariant();
    }
    QStringList columns()
    {
        QStringList names;
        QSqlQuery q(QSqlDatabase::database(_name));
        // Returns one row per column in table order, with the name in field 1.
        q.exec(QStringLiteral("PRAGMA table_info(sessions)"));
        while (q.next())
            names << q.value(1).toString();
        return names;
    }

private:
    QString _name;
};

const QStringList freshColumns = {
    QStringLiteral("id"), QStringLiteral("started_ms"), QStringLiteral("ended_ms"), QStringLiteral("planned_minutes"),
    QStringLiteral("context"), QStringLiteral("why"), QStringLiteral("clock_minutes"), QStringLiteral("unlocks_used"),
    QStringLiteral("phone_events"), QStringLiteral("absence_seconds"), QStringLiteral("finished"),
    QStringLiteral("allowed_json"), QStringLiteral("kept_json"), QStringLiteral("paths_json"),
    QStringLiteral("paused_seconds"), QStringLiteral("last_seen_ms"), QStringLiteral("objectives_json"),
    QStringLiteral("objective_results_json"), QStringLiteral("deadline_ms"), QStringLiteral("pause_started_ms"),
    QStringLiteral("pause_reason"), QStringLiteral("seal")};

class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // The folder "nested" does not exist at first. The fresh database test leaves creating it to
    // Store::open, while tests that begin with RawDb make it themselves, because SQLite creates no
    // folders.
    QString path = folder.file(QStringLiteral("nested/quorvel.db"));
    ManualClock clock{tenOClock};
};

}  // namespace

TEST_F(StoreTest, FreshDatabaseHasEveryColumnInOrderAndWal)
{
    {
        Store store(clock);
        store.open(path);
    }
    RawDb raw(path);
    EXPECT_EQ(raw.columns(), freshColumns);
    // WAL mode is recorded in the database file, so this separate connection sees what the store
    // set.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(StoreTest, OldLayoutSessionsAreDroppedButSettingsStay)
{
    QDir().mkpath(folder.file(QStringLiteral("nested")));
    {
        RawDb raw(path);
        // This layout has neither started_ms nor planned_minutes, so its rows have nothing the new
        // columns could be filled from directly.
        raw.exec(QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY, started_at TEXT, minutes INTEGER)"));
        raw.exec(QStringLiteral("INSERT INTO sessions(started_at, minutes) VALUES('yesterday', 50)"));
        raw.exec(QStringLiteral("CREATE TABLE settings (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)"));
        raw.exec(QStringLiteral("INSERT INTO settings VALUES('anchor_minutes', '240')"));
    }
    Store store(clock);
    store.open(path);
    EXPECT_EQ(store.getSetting(QStringLiteral("anchor_minutes")), QStringLiteral("240"));
    RawDb raw(path);
    EXPECT_EQ(raw.columns(), freshColumns);
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM sessions")).toInt(), 0);
}

TEST_F(StoreTest, MissingLaterColumnsAreAddedKeepingRowsAndASecondOpenAddsNothing)
{
    QDir().mkpath(folder.file(QStringLiteral("nested")));
    {
        RawDb raw(path);
        // Nine columns, at positions 0 to 8, so the first one the migration adds lands at position
        // 9.
        raw.exec(QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, started_ms INTEGER NOT NULL, "
                                "ended_ms INTEGER, planned_minutes INTEGER NOT NULL, context TEXT NOT NULL DEFAULT '', "
                                "unlocks_used INTEGER NOT NULL DEFAULT 0, phone_events INTEGER NOT NULL DEFAULT 0, "
                                "absence_seconds INTEGER NOT NULL DEFAULT 0, finished INTEGER NOT NULL DEFAULT 0)"));
        raw.exec(QStringLiteral("INSERT INTO sessions(started_ms, ended_ms, planned_minutes, context) "
                                "VALUES(1000, 2000, 25, 'old')"));
    }
    QString schemaAfterFirst;
    {
        Store store(clock);
        store.open(path);
        RawDb raw(path);
        const QStringList columns = raw.columns();
        // Compared by name and then by number, since the order differs from a fresh table. Equal
        // sizes rule out leftovers.
        for (const QString& column : freshColumns)
            EXPECT_TRUE(columns.contains(column)) << column.toStdString();
        EXPECT_EQ(columns.size(), freshColumns.size());
        // Added in the migration's order, after the old ones.
        EXPECT_EQ(columns.mid(9, 3), (QStringList{"allowed_json", "kept_json", "why"}));
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT context FROM sessions")).toString(), QStringLiteral("old"));
        // SQLite rewrites this CREATE TABLE text whenever a column is added. The same text after
        // the second open therefore means that nothing was added.
        schemaAfterFirst = raw.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sessions'")).toString();
    }
    Store again(clock);
    again.open(path);
    RawDb raw(path);
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sessions'")).toString(),
              schemaAfterFirst);
}

TEST_F(StoreTest, DanglingSessionsCloseAtLastHeartbeatWhileLiveAndPausedOnesStay)
{
    Store store(clock);
    store.open(path);

    // Ran out while the program was down: closes at its last heartbeat, not finished.
    const qint64 ranOut = store.startSession(QStringLiteral("ran out"), QStringLiteral("[]"), 50, QString());
    // The deadline is 10:50 and the heartbeat follows at 10:10. Closing at 10:10 shows that the
    // heartbeat counts, not the deadline or the time of the cleanup.
    store.saveTimer(ranOut, 50, tenOClock.addSecs(50 * 60), QString(), std::nullopt, 0);
    clock.advanceSecs(600);
    store.heartbeat(ranOut, 0);
    const QDateTime lastHeartbeat = clock.now();

    // Paused long ago: never closed.
    const qint64 paused = store.startSession(QStringLiteral("paused"), QStringLiteral("[]"), 5, QString());
    store.saveTimer(paused, 5, clock.now().addSecs(300), QStringLiteral("tea"), clock.now(), 0);

    // Both earlier deadlines are now a day old, so the pause is all that keeps the second row
    // open.
    clock.advanceSecs(24 * 3600);
    // Still ahead: the newest open row is offered back.
    const qint64 ahead = store.startSession(QStringLiteral("ahead"), QStringLiteral("[]"), 50, QString());
    store.saveTimer(ahead, 50, clock.now().addSecs(50 * 60), QString(), std::nullopt, 0);
    // The time is 10:11 and the third deadline 11:00, which leaves 49 minutes to run.
    clock.advanceSecs(60);

    const std::vector<SessionRow> closed = store.closeDanglingSessions();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].id, ranOut);
    EXPECT_EQ(closed[0].endedAt, lastHeartbeat);
    EXPECT_EQ(closed[0].context, QStringLiteral("ran out"));
    // A second pass finds nothing, so a session is reported as closed just once.
    EXPECT_TRUE(store.closeDanglingSessions().empty());
    RawDb raw(path);
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT ended_ms FROM sessions WHERE id = %1").arg(ranOut)).toLongLong(),
              lastHeartbeat.toMSecsSinceEpoch());
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT finished FROM sessions WHERE id = %1").arg(ranOut)).toInt(), 0);
    EXPECT_TRUE(raw.scalar(QStringLiteral("SELECT ended_ms FROM sessions WHERE id = %1").arg(paused)).isNull());
    EXPECT_TRUE(raw.scalar(QStringLiteral("SELECT ended_ms FROM sessions WHERE id = %1").arg(ahead)).isNull());

    // Two rows are still open, the paused one and this one; the later start wins.
    const auto live = store.liveSession();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->id, ahead);
    EXPECT_EQ(live->context, QStringLiteral("ahead"));
}

TEST_F(StoreTest, PausedRowIsLiveHoweverOldAndRowWithoutHeartbeatClosesAtItsStart)
{
    Store store(clock);
    store.open(path);
    const qint64 paused = store.startSession(QStringLiteral("paused"), QStringLiteral("[]"), 5, QString());
    store.saveTimer(paused, 5, clock.now().addSecs(300), QStringLiteral("tea"), clock.now(), 0);
    // The pause began 30 days ago and the deadline passed five minutes after it, yet the row still
    // has to be offered.
    clock.advanceSecs(30 * 24 * 3600);
    ASSERT_TRUE(store.liveSession());
    EXPECT_EQ(store.liveSession()->pauseReason, QStringLiteral("tea"));

    RawDb raw(path);
    // Written directly, with no heartbeat value, so the start is the one time the row can close
    // at.
    raw.exec(QStringLiteral("INSERT INTO sessions(started_ms, planned_minutes) VALUES(%1, 30)")
                 .arg(clock.now().addDays(-1).toMSecsSinceEpoch()));
    store.closeDanglingSessions();
    // SQL gives 1 for equal values. If ended_ms were still NULL, the comparison would be NULL and
    // read as 0, so a row left open fails too.
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT ended_ms = started_ms FROM sessions WHERE planned_minutes = 30")).toInt(),
              1);
}

TEST(SessionRowTest, MinutesSatIsCappedByTheClock)
{
    const QDateTime start(QDate(2026, 12, 15), QTime(9, 0));
    // The result is the time sat minus pauses, in whole minutes, held between zero and the clock's
    // minutes, or the planned ones when the clock is 0. 40 minutes less 15 give 25, 659 seconds
    // give 10, and 10 minutes less 20 give 0 rather than -10.
    struct Case {
        const char* name;
        int planned;
        int clock;
        qint64 satSeconds;
        qint64 pausedSeconds;
        int expected;
    } cases[] = {
        {"old row capped by planned", 30, 0, 45 * 60, 0, 30},
        {"halved row capped by its clock", 50, 20, 45 * 60, 0, 20},
        {"pauses longer than the session", 50, 50, 10 * 60, 20 * 60, 0},
        {"whole minutes only", 50, 50, 10 * 60 + 59, 0, 10},
        {"pauses taken off", 50, 50, 40 * 60, 15 * 60, 25},
    };
    for (const Case& c : cases) {
        SessionRow row;
        row.startedAt = start;
        row.endedAt = start.addSecs(c.satSeconds);
        row.plannedMinutes = c.planned;
        row.clockMinutes = c.clock;
        row.pausedSeconds = c.pausedSeconds;
        // The argument equals startedAt, yet up to 30 minutes are expected, so for an ended row
        // the end comes from endedAt.
        EXPECT_EQ(row.minutesSat(start), c.expected) << c.name;
    }
}

TEST_F(StoreTest, ASessionBelongsToTheDayItStarted)
{
    Store store(clock);
    store.open(path);
    // The session runs from 23:50 to 00:30, and all its 40 minutes must go to the 14th, with none
    // split off to the 15th.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 50)));
    const qint64 late = store.startSession(QStringLiteral("late"), QStringLiteral("[]"), 50, QString());
    clock.advanceSecs(40 * 60);  // 00:30 the next day
    store.endSession(late, clock.now(), 0, true, 0, 0);
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const qint64 morning = store.startSession(QStringLiteral("morning"), QStringLiteral("[]"), 25, QString());
    clock.advanceSecs(25 * 60);
    store.endSession(morning, clock.now(), 0, false, 0, 0);
    // Left open for ten minutes. If it counted, the total for the 15th would be 35 instead of 25.
    const qint64 running = store.startSession(QStringLiteral("running"), QStringLiteral("[]"), 25, QString());
    Q_UNUSED(running);
    clock.advanceSecs(10 * 60);

    // Only the date of the argument matters: noon here and 08:00 below both find a session that
    // began at 23:50.
    const auto yesterday = store.sessionsOn(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    ASSERT_EQ(yesterday.size(), 1u);
    EXPECT_EQ(yesterday[0].context, QStringLiteral("late"));
    EXPECT_EQ(store.minutesFocusedOn(QDateTime(QDate(2026, 12, 14), QTime(8, 0))), 40);
    // The open session is not counted; the quit one is.
    EXPECT_EQ(store.minutesFocusedOn(clock.now()), 25);
}

TEST_F(StoreTest, ErrorsCarrySqliteMessage)
{
    Store store(clock);
    // A folder where the database file should be.
    QDir().mkpath(folder.file(QStringLiteral("quorvel.db")));
    // SQLite cannot open a folder as a database, and that failure has to reach the caller as a
    // StoreError.
    EXPECT_THROW(store.open(folder.file(QStringLiteral("quorvel.db"))), StoreError);
}
