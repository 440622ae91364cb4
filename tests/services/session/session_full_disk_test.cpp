// The session on a real store whose disk fills up: nothing the store refuses
// ends the program or the lock, and everything refused is written once the
// disk has room again, with the instants it happened at.
#include "support/session_fixture.h"

#include "data/reserved_file.h"
#include "services/session/session_end.h"

#include "support/log_capture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>

using namespace std::chrono;

namespace {

class FullDisk : public SessionFixture {
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a small disk needs root";
        SessionFixture::SetUp();
    }

    QString journalText(const char* file) const
    {
        QFile text(folder.file(QString::fromLatin1(file)));
        return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
    }

    // What the table holds, past the cache of `settings`.
    std::optional<QString> stored(const QString& key) { return store.getSetting(key); }

    SmallDisk disk{folder.path()};
    LogCapture log;
};

} // namespace

TEST_F(FullDisk, TheSessionGoesOnAndItsRowCatchesUpOnceThereIsRoom)
{
    lockIn(50);
    tickSeconds(10);
    disk.fill();

    // Heartbeats, a pass and a pause, all refused.
    tickSeconds(20);
    ASSERT_TRUE(session->cannotSave());
    EXPECT_TRUE(log.contains(QStringLiteral("[Session] could not save (database or disk is full")));
    guard.list->grant(WorkItem(ItemKind::site, QStringLiteral("news.example"), QStringLiteral("News")),
                      clock.now().addSecs(600), minutes(10));
    session->saveWorkspace();
    tickSeconds(5);
    session->pause(QStringLiteral("Doorbell"));
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    EXPECT_TRUE(session->ticking());
    EXPECT_EQ(column(QStringLiteral("unlocks_used")).toInt(), 0);
    EXPECT_TRUE(column(QStringLiteral("pause_started_ms")).isNull());

    // Tried again while still full: nothing changes, no second line.
    session->retrySaving();
    EXPECT_TRUE(session->cannotSave());
    EXPECT_EQ(log.lines().filter(QStringLiteral("could not save")).size(), 1);

    disk.free();
    tickSeconds(3);
    session->retrySaving();
    EXPECT_FALSE(session->cannotSave());
    EXPECT_EQ(column(QStringLiteral("last_seen_ms")).toLongLong(), clock.nowMs());
    EXPECT_EQ(column(QStringLiteral("unlocks_used")).toInt(), 1);
    EXPECT_EQ(column(QStringLiteral("pause_started_ms")).toLongLong(), session->pausedAt()->toMSecsSinceEpoch());
    EXPECT_EQ(column(QStringLiteral("pause_reason")).toString(), QStringLiteral("Doorbell"));
    EXPECT_EQ(column(QStringLiteral("deadline_ms")).toLongLong(), session->deadline()->toMSecsSinceEpoch());
    EXPECT_TRUE(log.contains(QStringLiteral("saving again")));
}

// The disk fills in the last seconds: the done screen comes as always, and
// the outcome, the study log, the finished count and the certificate follow
// once there is room, dated when the session ended.
TEST_F(FullDisk, AnEndThatCannotBeWrittenIsWrittenLater)
{
    settings.setAnchorMinutes(30);
    lockIn(30, QStringLiteral("Latin"));
    tickSeconds(30 * 60 - 5);
    disk.fill();
    tickSeconds(5);
    const qint64 endedMs = clock.nowMs();

    ASSERT_EQ(session->phase(), FocusPhase::done);
    EXPECT_TRUE(session->finished());
    EXPECT_EQ(session->focusedMinutes(), 30);
    EXPECT_TRUE(session->cannotSave());
    EXPECT_TRUE(column(QStringLiteral("ended_ms")).isNull());
    EXPECT_EQ(stored(QStringLiteral("sessions_finished")), std::nullopt);
    EXPECT_FALSE(journalText(Journal::studyLogFile).contains(QStringLiteral("Latin")));
    EXPECT_FALSE(session->certificate());

    clock.advanceSecs(90);
    disk.free();
    session->retrySaving();
    EXPECT_FALSE(session->cannotSave());
    EXPECT_EQ(column(QStringLiteral("ended_ms")).toLongLong(), endedMs);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("sessions_finished")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("longest_finished")), QStringLiteral("30"));
    EXPECT_EQ(stored(QStringLiteral("last_context")), QStringLiteral("Latin"));
    const QString studyLog = journalText(Journal::studyLogFile);
    EXPECT_EQ(studyLog.count(QStringLiteral("Latin")), 1);
    EXPECT_TRUE(studyLog.contains(QStringLiteral("10:00 → 10:30")));
    ASSERT_TRUE(session->certificate());
    EXPECT_EQ(journalText(Journal::certificatesFile).count(QStringLiteral("Anchor met.")), 1);
}

// A restart while the disk is still full resumes the session instead of
// ending the program; the row catches up later.
TEST_F(FullDisk, ResumingOnAFullDiskKeepsTheLock)
{
    lockIn(50);
    tickSeconds(60);
    const std::optional<SessionRow> row = store.liveSession();
    ASSERT_TRUE(row);
    session.reset();
    disk.fill();
    clock.advanceSecs(120);

    session = makeSession();
    session->resume(*row);
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    EXPECT_TRUE(session->cannotSave());
    EXPECT_EQ(leftSeconds(), 49 * 60);

    disk.free();
    session->retrySaving();
    EXPECT_EQ(column(QStringLiteral("paused_seconds")).toInt(), 120);
}

// Without a row a crash would lose the session: the lock is not taken, and
// the user stays on the ready screen.
TEST_F(FullDisk, ALockInTheStoreRefusesIsNotTaken)
{
    session->begin(std::nullopt, 50, {}, QStringLiteral("Chemistry"), QStringLiteral("exam"));
    disk.fill();
    session->lockIn();
    EXPECT_EQ(session->phase(), FocusPhase::gettingReady);
    EXPECT_FALSE(guard.calls.contains(QStringLiteral("lockIn")));
    EXPECT_TRUE(log.contains(QStringLiteral("[Session] could not lock in")));
}

namespace {

// What a start reads before anything else: the end a former run left unsaved.
std::optional<SessionEnd> unsavedEnd(const QString& folder)
{
    return SessionEnd::fromJson(ReservedFile(SessionEnd::pathIn(folder)).read());
}

} // namespace

// The program quits on the done screen while the disk is full, and starts
// again while it is still full, then once more with room: the end is written
// once, dated when the session ended, and the row is never taken for a
// session stopped from outside or one to resume.
TEST_F(FullDisk, AnEndUnsavedAtQuitIsWrittenOnceAtAStartWithRoom)
{
    settings.setAnchorMinutes(30);
    lockIn(30, QStringLiteral("Latin"));
    tickSeconds(30 * 60 - 5);
    disk.fill();
    tickSeconds(5);
    const qint64 endedMs = clock.nowMs();
    ASSERT_EQ(session->phase(), FocusPhase::done);
    session.reset();

    clock.advanceSecs(600);
    std::optional<SessionEnd> waiting = unsavedEnd(folder.path());
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->stepsDone, 0);
    EXPECT_TRUE(store.closeDanglingSessions(waiting->sessionId).empty());
    session = makeSession();
    EXPECT_EQ(session->finishUnsavedEnd(), waiting->sessionId);
    EXPECT_TRUE(session->cannotSave());
    EXPECT_TRUE(column(QStringLiteral("ended_ms")).isNull());
    session.reset();

    disk.free();
    clock.advanceSecs(600);
    waiting = unsavedEnd(folder.path());
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(store.closeDanglingSessions(waiting->sessionId).empty());
    session = makeSession();
    EXPECT_EQ(session->finishUnsavedEnd(), waiting->sessionId);
    EXPECT_FALSE(session->cannotSave());
    EXPECT_EQ(column(QStringLiteral("ended_ms")).toLongLong(), endedMs);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("sessions_finished")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("last_context")), QStringLiteral("Latin"));
    EXPECT_EQ(journalText(Journal::studyLogFile).count(QStringLiteral("Latin")), 1);
    EXPECT_TRUE(journalText(Journal::studyLogFile).contains(QStringLiteral("10:00 → 10:30")));
    EXPECT_EQ(journalText(Journal::certificatesFile).count(QStringLiteral("Anchor met.")), 1);
    EXPECT_FALSE(QFile::exists(SessionEnd::pathIn(folder.path())));
    EXPECT_EQ(store.liveSession(), std::nullopt);

    // Nothing is left for the start after that.
    session = makeSession();
    EXPECT_EQ(session->finishUnsavedEnd(), std::nullopt);
    EXPECT_EQ(stored(QStringLiteral("sessions_finished")), QStringLiteral("1"));
    EXPECT_EQ(journalText(Journal::studyLogFile).count(QStringLiteral("Latin")), 1);
}

namespace {

class UnsavedEnd : public SessionFixture {
protected:
    QString journalText(const char* file) const
    {
        QFile text(folder.file(QString::fromLatin1(file)));
        return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
    }
};

} // namespace

// The store took the outcome but the study log could not be written when the
// program quit: the next start writes the log line and nothing twice.
TEST_F(UnsavedEnd, ANextStartWritesOnlyTheStepsThatWereLeft)
{
    // A folder where the study log should be: no line can go in.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromLatin1(Journal::studyLogFile)));
    lockIn(20, QStringLiteral("Greek"));
    tickSeconds(20 * 60);
    ASSERT_EQ(session->phase(), FocusPhase::done);
    EXPECT_TRUE(session->cannotSave());
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
    EXPECT_EQ(settings.sessionsFinished(), 1);
    session.reset();

    ASSERT_TRUE(QDir(folder.file(QString::fromLatin1(Journal::studyLogFile))).removeRecursively());
    const std::optional<SessionEnd> waiting = unsavedEnd(folder.path());
    ASSERT_TRUE(waiting);
    EXPECT_GT(waiting->stepsDone, 0);
    session = makeSession();
    EXPECT_EQ(session->finishUnsavedEnd(), waiting->sessionId);
    EXPECT_FALSE(session->cannotSave());
    EXPECT_EQ(store.getSetting(QStringLiteral("sessions_finished")), QStringLiteral("1"));
    EXPECT_EQ(journalText(Journal::studyLogFile).count(QStringLiteral("Greek")), 1);
    EXPECT_FALSE(QFile::exists(SessionEnd::pathIn(folder.path())));
}
