#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/focus_session.h"

#include "support/temp_folder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Lets a child process run a session on the file and kills it with SIGKILL
// after a random moment.
void runAndKill(const QString& database, const QDateTime& start, QRandomGenerator& random)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(CRASH_CHILD), {database, QString::number(start.toMSecsSinceEpoch())});
    ASSERT_TRUE(child.waitForStarted(5000));
    QThread::msleep(random.bounded(80, 400));
    ASSERT_EQ(child.state(), QProcess::Running) << "the child ended by itself";
    child.kill();  // SIGKILL: no chance to tidy up
    ASSERT_TRUE(child.waitForFinished(5000));
}

}  // namespace

TEST(CrashResume, AKilledSessionResumesWithTheTimeItsRowPromises)
{
    TempFolder folder;
    const QString database = folder.file(QStringLiteral("quorvel.db"));
    QRandomGenerator random(20261215);
    QDateTime now(QDate(2026, 12, 15), QTime(8, 0));
    qint64 previousSat = -1;

    for (int round = 0; round < 20; ++round) {
        runAndKill(database, now, random);

        ManualClock clock(now);
        Store store(clock);
        store.open(database);
        auto stored = store.liveSession();
        ASSERT_TRUE(stored) << "round " << round;
        ASSERT_TRUE(stored->lastSeenAt && stored->deadline);
        // What the row promises: the time left at its last heartbeat.
        const qint64 promisedMs = stored->deadline->toMSecsSinceEpoch() - stored->lastSeenAt->toMSecsSinceEpoch();
        const qint64 satSeconds = (stored->lastSeenAt->toMSecsSinceEpoch() - stored->startedAt.toMSecsSinceEpoch()) / 1000
                                  - stored->pausedSeconds;
        EXPECT_GE(satSeconds, previousSat) << "round " << round;
        previousSat = satSeconds;

        // Down for a while, then back.
        clock.set(stored->lastSeenAt->addSecs(random.bounded(30, 20 * 60)));
        store.closeDanglingSessions();
        const auto live = store.liveSession();
        ASSERT_TRUE(live) << "round " << round;
        Settings settings(store);
        FocusSession session({.store = store, .settings = settings, .clock = clock});
        session.resume(*live);
        EXPECT_EQ(session.left().count(), promisedMs) << "round " << round;
        EXPECT_EQ(session.what(), QStringLiteral("Crash course"));
        session.dispose();
        now = clock.now();
    }

    // Once more, but the deadline passes while the program is down.
    runAndKill(database, now, random);
    ManualClock clock(now);
    Store store(clock);
    store.open(database);
    const auto stored = store.liveSession();
    ASSERT_TRUE(stored);
    clock.set(stored->deadline->addSecs(60));
    store.closeDanglingSessions();
    EXPECT_FALSE(store.liveSession());
    const auto closed = store.sessionsOn(stored->startedAt);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].endedAt, stored->lastSeenAt);
}
