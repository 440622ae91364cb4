// A locked session that the ways out a student would try do not end, with
// the real program and its guardian on the test desktop: the row edited with
// SQLite and the program killed, a freeze, the login entry removed, a runtime
// folder too long for a socket's path, and a start under a time faker.
#include "guarded_program.h"

#include "support/event_loop.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

class ProgramLockHeld : public GuardedProgram {
protected:
    QString excuses() const
    {
        QFile file(QDir(_program->dataFolder()).filePath(QStringLiteral("excuses.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs one statement on the program's database, as `sqlite3` would.
    QString edit(const QString& statement)
    {
        QString problem;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(_program->dataFolder()).filePath(QStringLiteral("quorvel.db")));
            if (!db.open())
                problem = db.lastError().text();
            QSqlQuery q(db);
            if (problem.isEmpty() && !q.exec(statement))
                problem = q.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return problem;
    }

    // One value of the newest row; an invalid one when there is none.
    QVariant newest(const QString& column)
    {
        QVariant value;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(_program->dataFolder()).filePath(QStringLiteral("quorvel.db")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT %1 FROM sessions ORDER BY id DESC LIMIT 1").arg(column)) &&
                q.next())
                value = q.value(0);
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    // The program killed (or ended by its guardian) is back in its session.
    bool backInSession(qint64 former, int timeoutMs = 30000)
    {
        return p().adoptRestarted(former, timeoutMs) &&
               p().waitFor([&] { return p().cardShowing() && !p().text(QStringLiteral("timeLeft")).isEmpty(); },
                           20000);
    }

    // Minutes left on the card ("4:37" → 4).
    int minutesLeft() { return p().text(QStringLiteral("timeLeft")).section(u':', 0, 0).toInt(); }

};

// An X desktop of the test's own, which it can end as a logout would:
// Xvfb says its display on the pipe it is handed, openbox manages it.
class OwnDesktop {
public:
    bool start()
    {
        _x.setProgram(QStringLiteral("Xvfb"));
        _x.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        _x.start();
        if (!_x.waitForStarted(10000) || !waitUntil([&] { return _x.canReadLine(); }, 20000))
            return false;
        _display = QLatin1Char(':') + QString::fromLatin1(_x.readLine().trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), _display);
        _windowManager.setProcessEnvironment(environment);
        _windowManager.setProgram(QStringLiteral("openbox"));
        _windowManager.setArguments({QStringLiteral("--sm-disable")});
        _windowManager.start();
        return _windowManager.waitForStarted(10000);
    }
    // The server goes, as at a logout: every client loses its connection.
    void end()
    {
        _windowManager.kill();
        _windowManager.waitForFinished(5000);
        _x.kill();
        _x.waitForFinished(5000);
    }
    ~OwnDesktop() { end(); }
    const QString& display() const { return _display; }

private:
    QProcess _x;
    QProcess _windowManager;
    QString _display;
};

struct RowEdit {
    const char* name;
    const char* statement; // %1: now in ms
    const char* change;    // what the excuses say was changed
};

const RowEdit rowEdits[] = {
    {"ended", "UPDATE sessions SET ended_ms = %1, finished = 1", "it was marked as ended"},
    {"deadline", "UPDATE sessions SET deadline_ms = %1 + 20000, started_ms = started_ms - 3000000",
     "the end was moved from "},
    {"deleted", "DELETE FROM sessions", "its row was deleted"},
    {"allowed",
     "UPDATE sessions SET allowed_json = json_set(CASE WHEN allowed_json = '' THEN '{}' ELSE allowed_json END, "
     "'$.\"app:xfontsel\"', 'xfontsel')",
     "the allowed list was changed (added app:xfontsel)"},
};

} // namespace

// Each edit a student would make to end the lock early, then a kill: the
// restarted program takes the session from the guardian, the row is as it
// was, and the excuses say what had been changed.
TEST_F(ProgramLockHeld, AnEditedRowAndAKillLeaveTheLockOnAndTheEditInTheExcuses)
{
    for (const RowEdit& rowEdit : rowEdits) {
        SCOPED_TRACE(rowEdit.name);
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), _port);
        ASSERT_TRUE(p().start()) << p().output().toStdString();
        ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
        ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
        const qint64 deadline = newest(QStringLiteral("deadline_ms")).toLongLong();
        const QString problem = edit(QString::fromLatin1(rowEdit.statement)
                                         .replace(QStringLiteral("%1"),
                                                  QString::number(QDateTime::currentMSecsSinceEpoch())));
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const qint64 first = p().processId();
        p().kill();
        ASSERT_TRUE(backInSession(first)) << p().output().toStdString();
        EXPECT_GE(minutesLeft(), 4);
        EXPECT_TRUE(newest(QStringLiteral("ended_ms")).isNull());
        EXPECT_NEAR(double(newest(QStringLiteral("deadline_ms")).toLongLong()), double(deadline), 15000.0);
        EXPECT_TRUE(newest(QStringLiteral("allowed_json")).toString().indexOf(QStringLiteral("xfontsel")) < 0);
        const QString written = excuses();
        const qsizetype note = written.lastIndexOf(QStringLiteral("The session's record was changed while it was locked: "));
        EXPECT_TRUE(note >= 0 && written.indexOf(QString::fromLatin1(rowEdit.change), note) > note)
            << written.toStdString() << p().output().toStdString();
        // The quit gate ends it properly, for the next edit's session.
        ASSERT_TRUE(p().leaveThroughQuitGate(QStringLiteral(
            "The power company is cutting the electricity in the whole street in ten minutes and I want to save "
            "my notes and shut everything down properly before it happens")))
            << p().problem().toStdString();
        EXPECT_TRUE(waitUntil([&] { return p().guardians().isEmpty(); }, 10000));
        p().killAll();
    }
}

TEST_F(ProgramLockHeld, AStoppedProgramIsEndedAndStartedAgainAndTheGapIsWrittenDown)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    const qint64 first = p().processId();
    ::kill(pid_t(first), SIGSTOP);
    ASSERT_TRUE(backInSession(first, 20000)) << p().output().toStdString();
    EXPECT_TRUE(p().output().contains(QStringLiteral("[Guardian] Quorvel did not answer for "))) << p().output().toStdString();
    EXPECT_TRUE(excuses().contains(QStringLiteral("Quorvel did not answer for "))) << excuses().toStdString();
    EXPECT_GE(minutesLeft(), 4);
}

TEST_F(ProgramLockHeld, TheLoginEntryRemovedWhileLockedIsWrittenAgain)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(QFile::exists(loginEntry()));
    ASSERT_TRUE(QFile::remove(loginEntry()));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(loginEntry()); }, 10000)) << p().output().toStdString();
}

// A runtime folder whose path leaves no room for the guardian's socket name:
// the guardian meets the program on a short abstract name instead, and a
// killed program still comes back.
TEST_F(ProgramLockHeld, ARuntimeFolderTooLongForASocketStillGivesAGuardian)
{
    QString runtime = _home.file(QStringLiteral("run"));
    // 80 characters: room for the program's own socket, not for the guardian's.
    runtime += QLatin1Char('/') + QString(80 - runtime.size() - 1, QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The test finds the program's lock through the same folder.
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    p().addEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    const qint64 first = p().processId();
    p().kill();
    EXPECT_TRUE(backInSession(first)) << p().output().toStdString();
    EXPECT_FALSE(p().output().contains(QStringLiteral("Name error"))) << p().output().toStdString();
    p().killAll();
    qputenv("XDG_RUNTIME_DIR", before);
}

// Both killed, then the program started under a time faker at sixty times
// the real rate: the session does not finish early, and the start is noted.
TEST_F(ProgramLockHeld, ARestartUnderATimeFakerDoesNotFinishTheSessionEarly)
{
    const QString faker = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
    if (!QFile::exists(faker))
        GTEST_SKIP() << "libfaketime is not installed";
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    p().killAll();

    _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), _port);
    p().addEnvironment(QStringLiteral("LD_PRELOAD"), faker);
    p().addEnvironment(QStringLiteral("FAKETIME"), QStringLiteral("+0 x60"));
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().waitFor([&] { return p().cardShowing() && !p().text(QStringLiteral("timeLeft")).isEmpty(); }, 20000))
        << p().output().toStdString();
    // Ten real seconds are ten minutes on the faked clock: twice the session.
    waitUntil([] { return false; }, 10000);
    EXPECT_TRUE(p().cardShowing()) << p().output().toStdString();
    EXPECT_GE(minutesLeft(), 4);
    EXPECT_TRUE(newest(QStringLiteral("ended_ms")).isNull());
    const QString written = excuses();
    EXPECT_TRUE(written.contains(QStringLiteral("Quorvel came back into a locked session started with FAKETIME")) &&
                written.contains(QStringLiteral("LD_PRELOAD set")))
        << written.toStdString();
}

// A kill every second for a minute: the restarts back off, but they never
// stop, and the session is there at the end.
TEST_F(ProgramLockHeld, AKillEverySecondForAMinuteKeepsTheLock)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(10)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    const qint64 first = p().processId();
    QElapsedTimer minute;
    minute.start();
    int kills = 0;
    while (minute.elapsed() < 60000) {
        for (const qint64 program : p().programs())
            kills += ::kill(pid_t(program), SIGKILL) == 0 ? 1 : 0;
        waitUntil([] { return false; }, 1000);
    }
    EXPECT_GE(kills, 5);
    // The longest step of the back-off is 30 s.
    ASSERT_TRUE(backInSession(first, 45000)) << p().output().toStdString();
    EXPECT_GE(minutesLeft(), 7);
    EXPECT_EQ(p().guardians().size(), 1);
    EXPECT_TRUE(QFile::exists(loginEntry()));
}

// A logout: the X server goes, and the program with it. The guardian does not
// spend its restarts on a desktop that is gone; the next login starts the
// program from the login entry, on the new desktop, into the same session.
TEST_F(ProgramLockHeld, ALogoutBringsTheSessionBackAtTheNextLoginThroughTheEntry)
{
    auto desktop = std::make_unique<OwnDesktop>();
    ASSERT_TRUE(desktop->start());
    p().addEnvironment(QStringLiteral("DISPLAY"), desktop->display());
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    const qint64 first = p().processId();
    desktop->end();
    ASSERT_TRUE(waitUntil([&] { return p().programs().isEmpty(); }, 15000)) << p().output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return p().output().contains(QStringLiteral("[Guardian] the desktop has gone")); }, 10000))
        << p().output().toStdString();
    // Nothing is started on the old desktop meanwhile.
    waitUntil([] { return false; }, 3000);
    EXPECT_TRUE(p().programs().isEmpty());
    EXPECT_EQ(p().output().count(QStringLiteral("started it again")), 0) << p().output().toStdString();
    ASSERT_EQ(p().guardians().size(), 1);
    ASSERT_TRUE(QFile::exists(loginEntry()));

    // The next login: a new desktop, and what its entry says to start.
    desktop = std::make_unique<OwnDesktop>();
    ASSERT_TRUE(desktop->start());
    _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), _port);
    p().addEnvironment(QStringLiteral("DISPLAY"), desktop->display());
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    EXPECT_NE(p().processId(), first);
    ASSERT_TRUE(p().waitFor([&] { return p().cardShowing() && !p().text(QStringLiteral("timeLeft")).isEmpty(); }, 20000))
        << p().output().toStdString();
    EXPECT_GE(minutesLeft(), 3);
    // Back with the guardian that waited, which now keeps the new desktop's program.
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    EXPECT_EQ(p().guardians().size(), 1);
    const qint64 second = p().processId();
    p().kill();
    EXPECT_TRUE(backInSession(second)) << p().output().toStdString();
    p().killAll();
}

// After the program has quit: an excuse edited in its file, and a session
// killed with everything and then closed by hand. The next start says so on
// "Your weeks", once; the start after that says nothing more.
TEST_F(ProgramLockHeld, AnEditedExcuseAndAHandClosedRowAreReportedOnceAsEdited)
{
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    ASSERT_TRUE(p().leaveThroughQuitGate(QStringLiteral(
        "The power company is cutting the electricity in the whole street in ten minutes and I want to save "
        "my notes and shut everything down properly before it happens")))
        << p().problem().toStdString();
    ASSERT_TRUE(waitUntil([&] { return p().guardians().isEmpty(); }, 10000)) << p().output().toStdString();
    p().killAll();
    _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), _port);
    ASSERT_TRUE(p().start()) << p().output().toStdString();
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    p().killAll();

    QString written = excuses();
    ASSERT_TRUE(written.contains(QStringLiteral("The power company")));
    QFile file(QDir(p().dataFolder()).filePath(QStringLiteral("excuses.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(written.replace(QStringLiteral("The power company"), QStringLiteral("The fire brigade")).toUtf8());
    file.close();
    ASSERT_TRUE(edit(QStringLiteral("UPDATE sessions SET ended_ms = started_ms + 300000, finished = 1 "
                                    "WHERE id = (SELECT MAX(id) FROM sessions)"))
                    .isEmpty());

    const auto startAndReadWeeks = [&] {
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), _port);
        EXPECT_TRUE(p().start()) << p().output().toStdString();
        EXPECT_TRUE(p().waitForVisible(QStringLiteral("weeksEntry"), 20000)) << p().output().toStdString();
        EXPECT_TRUE(p().click(QStringLiteral("weeksEntry")));
        EXPECT_TRUE(p().waitForVisible(QStringLiteral("weeksTitle")));
        const QString shown = p().visible(QStringLiteral("editedRecords")) ? p().text(QStringLiteral("editedRecords"))
                                                                          : QString();
        if (!shown.isEmpty())
            p().keepScreenshot(QStringLiteral("weeks_edited_records"));
        p().killAll();
        return shown;
    };
    const QString shown = startAndReadWeeks();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Your records were edited outside Quorvel, from excuses.txt at “[")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("and from the session of "))) << shown.toStdString();
    EXPECT_TRUE(startAndReadWeeks().isEmpty());
}
