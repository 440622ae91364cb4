// Leaving a locked session early only through the quit gate, with the real
// program on the test desktop: a killed program comes back into its session
// however often it is killed, a killed guardian is replaced, the login entry
// lives exactly as long as the session, and a session that ran out while
// nothing ran is written down as stopped from outside.
#include "guarded_program.h"

#include "support/event_loop.h"
#include "support/login_entry.h"
#include "support/process_control.h"
#include "support/process_state.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The newest session row, read beside the running program.
struct LastRow {
    qint64 lastSeenMs = 0;
    bool ended = false;
    int finished = -1;
};

class ProgramGuardian : public GuardedProgram {
protected:
    bool loginEntryExists() const { return LoginEntry::exists(_home.path()); }
    // The entry's program: its path, quoted, as its one argument.
    QString loginProgram() const { return LoginEntry::program(_home.path()); }

    LastRow lastRow() const
    {
        LastRow row;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(_program->dataFolder()).filePath(QStringLiteral("quorvel.db")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral(
                        "SELECT last_seen_ms, ended_ms IS NOT NULL, finished FROM sessions ORDER BY id DESC LIMIT 1")) &&
                    q.next())
                    row = {q.value(0).toLongLong(), q.value(1).toBool(), q.value(2).toInt()};
            }
        }
        QSqlDatabase::removeDatabase(name);
        return row;
    }

    static int secondsOf(const QString& clock)
    {
        int seconds = 0;
        for (const QString& part : clock.split(u':'))
            seconds = seconds * 60 + part.toInt();
        return seconds;
    }

    // Another process holds the lock than `former`.
    bool newHolder(qint64 former, int timeoutMs)
    {
        return waitUntil(
            [&] {
                const qint64 holder = p().lockHolder();
                return holder != 0 && holder != former;
            },
            timeoutMs);
    }

};

} // namespace

TEST_F(ProgramGuardian, AKilledProgramIsBackInItsSessionHoweverOftenItIsKilled)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();

    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    // Killed just after a heartbeat, the row holds what the card shows.
    const qint64 seen = lastRow().lastSeenMs;
    ASSERT_TRUE(waitUntil([&] { return lastRow().lastSeenMs != seen; }, 15000));
    const int leftAtTheKill = secondsOf(p().text(QStringLiteral("timeLeft")));
    const qint64 first = p().processId();
    QElapsedTimer sinceKill;
    sinceKill.start();
    p().kill();
    // How fast it is back is the guardian benchmark's figure, not this test's.
    EXPECT_TRUE(newHolder(first, 10000)) << "no new program\n" << p().output().toStdString();
    ASSERT_TRUE(p().adoptRestarted(first)) << p().output().toStdString();
    ASSERT_TRUE(p().waitFor([&] { return p().cardShowing() && !p().text(QStringLiteral("timeLeft")).isEmpty(); }, 20000))
        << p().output().toStdString();
    const int leftAfter = secondsOf(p().text(QStringLiteral("timeLeft")));
    // Down for less than a hiccup's 5 s, the clock ran on meanwhile; for
    // longer, the time away was given back. Either way, within 2 s.
    const int away = int(sinceKill.elapsed() / 1000);
    EXPECT_LE(leftAfter, leftAtTheKill + 2) << leftAtTheKill << " → " << leftAfter;
    EXPECT_GE(leftAfter, leftAtTheKill - away - 2) << leftAtTheKill << " → " << leftAfter << " after " << away << " s";

    // Six kills within half a second: the restarts wait longer each time,
    // and the session is back all the same.
    const qint64 beforeKills = p().processId();
    for (int kill = 0; kill < 6; ++kill) {
        for (const qint64 program : p().programs())
            killProcess(program);
        waitUntil([] { return false; }, 80);
    }
    EXPECT_TRUE(newHolder(beforeKills, 60000)) << "the lock was not taken again\n" << p().output().toStdString();
    ASSERT_TRUE(p().adoptRestarted(beforeKills, 60000)) << p().output().toStdString();
    EXPECT_TRUE(p().waitFor([&] { return p().cardShowing(); }, 20000)) << p().output().toStdString();
    EXPECT_EQ(p().guardians().size(), 1);
    EXPECT_FALSE(p().output().contains(QStringLiteral("it is not started again"))) << p().output().toStdString();
    EXPECT_TRUE(loginEntryExists());
}

TEST_F(ProgramGuardian, AKilledGuardianIsReplacedAndTheQuitGateEndsItAndTheLoginEntry)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    // Getting ready, nothing keeps the program yet.
    ASSERT_TRUE(p().setUpSession(5, 0)) << p().problem().toStdString();
    EXPECT_TRUE(p().guardians().isEmpty());
    EXPECT_FALSE(loginEntryExists());

    ASSERT_TRUE(p().click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p().waitFor([&] { return p().cardShowing(); })) << p().windows().dump();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    ASSERT_EQ(p().guardians().size(), 1);
    ASSERT_TRUE(loginEntryExists());
    EXPECT_EQ(QFileInfo(loginProgram()).canonicalFilePath(), QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).canonicalFilePath());

    const qint64 guardian = p().guardians().first();
    killProcess(guardian);
    ASSERT_TRUE(waitUntil([&] {
        const QList<qint64> now = p().guardians();
        return now.size() == 1 && now.first() != guardian;
    }, 15000)) << p().output().toStdString();
    EXPECT_TRUE(p().waitForGuardian()) << p().output().toStdString();

    // A second start still only brings the window forward.
    QString printed;
    EXPECT_EQ(p().startAgain(&printed), 0);
    EXPECT_TRUE(printed.contains(QStringLiteral("already running"))) << printed.toStdString();
    EXPECT_EQ(p().guardians().size(), 1);

    ASSERT_TRUE(p().leaveThroughQuitGate(QStringLiteral(
        "The power company is cutting the electricity in the whole street in ten minutes and I want to save "
        "my notes and shut everything down properly before it happens")))
        << p().problem().toStdString();
    EXPECT_TRUE(waitUntil([&] { return p().guardians().isEmpty(); })) << p().output().toStdString();
    EXPECT_FALSE(loginEntryExists());
    EXPECT_EQ(p().programs(), QList<qint64>{p().processId()});
}

TEST_F(ProgramGuardian, ASessionThatRanOutWithNothingRunningIsWrittenDownAsStoppedFromOutside)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    p().killAll();
    ASSERT_TRUE(loginEntryExists());

    // The next start comes ten minutes later, past the five-minute deadline.
    _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::clockAhead(10 * 60 * 1000), _port);
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().waitForVisible(QStringLiteral("oneTaskChoice"), 20000)) << p().output().toStdString();

    QFile excuses(QDir(p().dataFolder()).filePath(QStringLiteral("excuses.txt")));
    ASSERT_TRUE(excuses.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(excuses.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("]  quit after 0 of 5 min on Linear algebra\n"
                                                "  Why I started: The exam is on Friday\n"
                                                "  What I said instead:\n"
                                                "    Nothing. Quorvel was stopped from outside")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("0 min sat, 4 min still to go.")) ||
                written.contains(QStringLiteral("0 min sat, 5 min still to go.")))
        << written.toStdString();
    const LastRow row = lastRow();
    EXPECT_TRUE(row.ended);
    EXPECT_EQ(row.finished, 0);
    // No live session: the login entry goes, and nothing keeps the program.
    EXPECT_FALSE(loginEntryExists());
    EXPECT_TRUE(p().guardians().isEmpty());
}
