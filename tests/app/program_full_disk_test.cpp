// The real program, locked, on a disk that fills up: it stays up, goes on
// putting intruders away and says it cannot save; once there is room the row
// catches up, and an end that could not be written is written with its
// study-log line and its finished count.
#include "support/foreign_program.h"
#include "support/program_driver.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// The session's clock runs four times as fast, so fifteen minutes take 225 s.
// Two ticks 1.25 s apart instead of 1 s then count as the computer having
// stood still (5 s of the session's clock), which a busy machine's ticks
// sometimes are: the waits for the session's end allow twice its time.
constexpr double clockFactor = 4.0;
const QString cannotSave = QStringLiteral("Quorvel cannot save to disk: free some space. The session goes on.");

class ProgramFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a small disk needs root";
    }

    // One value from the store, read as another program would, beside the running one.
    QVariant stored(const QString& sql)
    {
        const QString connection = QUuid::createUuid().toString();
        QVariant value;
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(QDir(program.dataFolder()).filePath(QStringLiteral("quorvel.db")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(sql) && query.next())
                    value = query.value(0);
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return value;
    }

    QString journal(const QString& name) const
    {
        QFile log(QDir(program.dataFolder()).filePath(name));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    QString studyLog() const { return journal(QStringLiteral("study_log.txt")); }

    bool cardSays() { return program.visible(QStringLiteral("cannotSaveLine")); }

    // An intruder is asked about; `answer` is pressed, and the card comes back.
    void intruder(const QString& answer)
    {
        ForeignProgram other(QStringLiteral("xfontsel"), {});
        // The first start of the other program reads every font: slow on a busy machine.
        ASSERT_TRUE(program.waitForVisible(QStringLiteral("unlockDialog"), 60000))
            << program.output().toStdString() << program.windows().dump();
        ASSERT_TRUE(program.click(answer));
        ASSERT_TRUE(program.waitFor([&] { return program.cardShowing(); }));
    }

    // Only the data folder is the small disk: what the program prints and its
    // control channel stay readable while the disk is full.
    static QString madeFolder(const QString& path)
    {
        QDir().mkpath(path);
        return path;
    }

    TempFolder home;
    SmallDisk disk{madeFolder(QDir(home.path()).filePath(QStringLiteral("Quorvel")))};
    ProgramDriver program{home.path(), ProgramDriver::fasterClock(clockFactor), ProgramDriver::freePort()};
};

} // namespace

TEST_F(ProgramFullDisk, StaysLockedWhileFullAndWritesEverythingOnceThereIsRoom)
{
    ProgramDriver& p = program;
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.setUpSession(15, 0)) << p.problem().toStdString();
    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); })) << p.windows().dump();

    disk.fill();
    ASSERT_TRUE(p.waitFor([&] { return cardSays(); }, 30000)) << p.output().toStdString();
    EXPECT_EQ(p.text(QStringLiteral("cannotSaveLine")), cannotSave);
    p.keepScreenshot(QStringLiteral("20_full_disk_card"));
    const qint64 seenBefore = stored(QStringLiteral("SELECT last_seen_ms FROM sessions")).toLongLong();
    // An intruder put away while nothing can be saved.
    intruder(QStringLiteral("closeIt"));
    EXPECT_TRUE(p.running());
    EXPECT_TRUE(cardSays());

    // Killed while the disk is still full: the guardian brings it back, locked.
    ASSERT_TRUE(p.waitForGuardian()) << p.output().toStdString();
    const qint64 killed = p.processId();
    p.kill();
    ASSERT_TRUE(p.adoptRestarted(killed)) << p.output().toStdString();
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); }, 30000)) << p.output().toStdString();
    EXPECT_TRUE(p.waitFor([&] { return cardSays(); }, 30000)) << p.output().toStdString();

    disk.free();
    ASSERT_TRUE(p.waitFor([&] { return !cardSays(); }, 30000)) << p.output().toStdString();
    EXPECT_GT(stored(QStringLiteral("SELECT last_seen_ms FROM sessions")).toLongLong(), seenBefore);

    // Full again in the last seconds: the done screen comes, nothing is written yet.
    ASSERT_TRUE(p.waitFor([&] { return p.text(QStringLiteral("timeLeft")).startsWith(QStringLiteral("00:")); }, 480000))
        << p.text(QStringLiteral("timeLeft")).toStdString() << " left\n" << p.output().toStdString();
    disk.fill();
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("newSessionButton"), 120000)) << p.output().toStdString();
    p.keepScreenshot(QStringLiteral("21_full_disk_done"));
    EXPECT_TRUE(stored(QStringLiteral("SELECT ended_ms FROM sessions")).isNull());
    EXPECT_FALSE(studyLog().contains(QStringLiteral("finished")));

    disk.free();
    ASSERT_TRUE(p.waitFor([&] { return stored(QStringLiteral("SELECT finished FROM sessions")).toInt() == 1; }, 30000))
        << p.output().toStdString();
    EXPECT_FALSE(stored(QStringLiteral("SELECT ended_ms FROM sessions")).isNull());
    EXPECT_EQ(stored(QStringLiteral("SELECT value FROM settings WHERE key = 'sessions_finished'")).toString(),
              QStringLiteral("1"));
    EXPECT_TRUE(p.waitFor([&] { return studyLog().contains(QStringLiteral("finished")); }));
    EXPECT_TRUE(p.running());
}

// The disk fills in the last seconds and the program is gone before there is
// room again: the next start, with room, writes the outcome, the study-log
// line and the finished count, once.
TEST_F(ProgramFullDisk, AnEndLeftUnsavedIsWrittenOnceByTheNextStart)
{
    ProgramDriver& p = program;
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.setUpSession(5, 0)) << p.problem().toStdString();
    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); })) << p.windows().dump();
    ASSERT_TRUE(
        p.waitFor([&] { return p.text(QStringLiteral("timeLeft")).startsWith(QStringLiteral("00:")); }, 240000));
    disk.fill();
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("newSessionButton"), 120000)) << p.output().toStdString();
    EXPECT_TRUE(stored(QStringLiteral("SELECT ended_ms FROM sessions")).isNull());
    p.killAll();

    disk.free();
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.waitFor([&] { return stored(QStringLiteral("SELECT finished FROM sessions")).toInt() == 1; }, 30000))
        << p.output().toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT value FROM settings WHERE key = 'sessions_finished'")).toString(),
              QStringLiteral("1"));
    EXPECT_TRUE(p.waitFor([&] { return studyLog().count(QStringLiteral(" finished ")) == 1; }))
        << studyLog().toStdString();
    // Neither a session stopped from outside nor one to take up again.
    EXPECT_FALSE(journal(QStringLiteral("excuses.txt")).contains(QStringLiteral("stopped from outside")));
    EXPECT_FALSE(p.cardShowing());
    EXPECT_FALSE(p.visible(QStringLiteral("timeLeft")));
    EXPECT_TRUE(p.running());
}
