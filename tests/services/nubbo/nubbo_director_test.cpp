// Nubbo's reactions to a session: which sounds play, when the alarm runs, and
// what reaches the session from the webcam.
#include "support/nubbo_world.h"

#include "data/session_row.h"
#include "services/nubbo/nubbo_director.h"

#include <gtest/gtest.h>

namespace {

const QString start = QStringLiteral("play:start.wav");
const QString caught = QStringLiteral("play:caught.wav");
const QString complete = QStringLiteral("play:complete.wav");
const QString ring = QStringLiteral("alarm:phone.wav");
const QString stopAlarm = QStringLiteral("stopAlarm");

struct Directed : NubboWorld {
    using NubboWorld::NubboWorld;
    NubboDirector director{session, settings, voice, &guard, &camera};

    void runOut()
    {
        for (int i = 0; i < 240 * 60 && session.phase() == FocusPhase::locked; ++i)
            tickSeconds(1);
    }
};

}  // namespace

TEST(NubboDirector, ALockFromGettingReadyPlaysStart)
{
    Directed world;
    world.begin();
    EXPECT_TRUE(world.output.calls.isEmpty());
    world.session.lockIn();
    EXPECT_EQ(world.output.calls, QStringList{start});
    world.tickSeconds(3);
    EXPECT_EQ(world.output.calls, QStringList{start});
}

TEST(NubboDirector, AResumedLockPlaysNothing)
{
    TempFolder folder;
    const QString database = folder.file(QStringLiteral("quorvel.db"));
    {
        // The run ends without stopping its session, as a crash would.
        NubboWorld earlier(database);
        earlier.lockIn();
        earlier.tickSeconds(20);
    }
    Directed world(database);
    const std::optional<SessionRow> live = world.store.liveSession();
    ASSERT_TRUE(live);
    world.session.resume(*live);
    ASSERT_EQ(world.session.phase(), FocusPhase::locked);
    EXPECT_TRUE(world.output.calls.isEmpty());
    world.tickSeconds(3);
    EXPECT_TRUE(world.output.calls.isEmpty());
}

TEST(NubboDirector, ARunOutPlaysComplete)
{
    Directed world;
    world.lockIn(5);
    world.runOut();
    ASSERT_TRUE(world.session.finished());
    EXPECT_EQ(world.output.calls, (QStringList{start, complete}));
}

TEST(NubboDirector, AHalvedSessionThatRunsOutPlaysComplete)
{
    Directed world;
    world.lockIn(5);
    world.tickSeconds(30);
    world.session.halve();
    world.runOut();
    ASSERT_TRUE(world.session.halved());
    EXPECT_EQ(world.output.calls, (QStringList{start, complete}));
}

TEST(NubboDirector, QuittingPlaysNothing)
{
    Directed world;
    world.lockIn();
    world.tickSeconds(30);
    world.session.stop(false, QStringLiteral("I give up on this one for today, sorry"));
    ASSERT_EQ(world.session.phase(), FocusPhase::done);
    EXPECT_EQ(world.output.calls, QStringList{start});
}

TEST(NubboDirector, CancellingAndStartingAgainPlaysStartForTheNewLock)
{
    Directed world;
    world.begin();
    world.session.cancel();
    world.begin();
    world.session.lockIn();
    world.session.stop(false, QStringLiteral("x"));
    world.session.reset();
    world.lockIn();
    EXPECT_EQ(world.output.calls, (QStringList{start, start}));
}

TEST(NubboDirector, SomethingCaughtPlaysCaughtUnlessPaused)
{
    Directed world;
    world.lockIn();
    ASSERT_TRUE(world.guard.onCaught);
    world.guard.onCaught();
    world.session.pause(QStringLiteral("door"));
    world.guard.onCaught();
    EXPECT_EQ(world.output.calls, (QStringList{start, caught}));
}

TEST(NubboDirector, APhoneInHandCountsAndSoundsTheAlarmUntilItIsDown)
{
    Directed world;
    world.lockIn();
    world.detector("PHONE_DISTRACTION");
    EXPECT_EQ(world.session.phoneEvents(), 1);
    EXPECT_TRUE(world.session.phoneJustSeen());
    EXPECT_TRUE(world.voice.alarming());
    world.detector("ALARM_DISMISSED");
    EXPECT_FALSE(world.session.phoneJustSeen());
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_EQ(world.output.calls, (QStringList{start, ring, stopAlarm}));
}

TEST(NubboDirector, AQuickUpDownUpKeepsTheAlarmInOrder)
{
    Directed world;
    world.lockIn();
    world.detector("PHONE_DISTRACTION");
    world.detector("ALARM_DISMISSED");
    world.detector("PHONE_DISTRACTION");
    EXPECT_EQ(world.output.calls, (QStringList{start, ring, stopAlarm, ring}));
    EXPECT_EQ(world.session.phoneEvents(), 2);
    EXPECT_TRUE(world.voice.alarming());
}

TEST(NubboDirector, LowLightStopsTheAlarm)
{
    Directed world;
    world.lockIn();
    world.detector("PHONE_DISTRACTION");
    world.detector("LOW_LIGHT");
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_FALSE(world.session.phoneJustSeen());
    EXPECT_EQ(world.output.calls.last(), stopAlarm);
}

TEST(NubboDirector, APhoneWhilePausedNeitherCountsNorRings)
{
    Directed world;
    world.lockIn();
    world.session.pause(QStringLiteral("door"));
    world.detector("PHONE_DISTRACTION");
    EXPECT_EQ(world.session.phoneEvents(), 0);
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_EQ(world.output.calls, QStringList{start});

    // Back from the pause, the monitor reports the phone still up.
    world.session.resumeTimer();
    EXPECT_EQ(world.session.phoneEvents(), 1);
    EXPECT_TRUE(world.voice.alarming());
}

TEST(NubboDirector, APhoneWithDetectionOffNeitherCountsNorRings)
{
    Directed world;
    world.settings.setPhoneDetection(false);
    world.lockIn();
    world.detector("PHONE_DISTRACTION");
    EXPECT_EQ(world.session.phoneEvents(), 0);
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_EQ(world.output.calls, QStringList{start});
}

TEST(NubboDirector, PausingStopsTheAlarm)
{
    Directed world;
    world.lockIn();
    world.detector("PHONE_DISTRACTION");
    world.session.pause(QStringLiteral("door"));
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_EQ(world.output.calls, (QStringList{start, ring, stopAlarm}));
}

TEST(NubboDirector, TheEndOfTheSessionStopsTheAlarm)
{
    Directed world;
    world.lockIn(5);
    world.detector("PHONE_DISTRACTION");
    world.runOut();
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_EQ(world.output.calls, (QStringList{start, ring, stopAlarm, complete}));
}

TEST(NubboDirector, SoundSwitchedOffPlaysNothingButThePhoneStillCounts)
{
    Directed world;
    world.settings.set(QStringLiteral("sound_enabled"), QStringLiteral("0"));
    world.lockIn(5);
    world.detector("PHONE_DISTRACTION");
    world.guard.onCaught();
    world.runOut();
    EXPECT_EQ(world.session.phoneEvents(), 1);
    EXPECT_TRUE(world.output.calls.isEmpty());
    EXPECT_FALSE(world.voice.alarming());
}

TEST(NubboDirector, DisposeTakesItsCallbacksBack)
{
    Directed world;
    world.director.dispose();
    EXPECT_FALSE(world.guard.onCaught);
    EXPECT_FALSE(world.camera.onPhoneUp);
    EXPECT_FALSE(world.camera.onPhoneDown);
    EXPECT_FALSE(world.camera.onLowLight);
    world.lockIn();
    EXPECT_TRUE(world.output.calls.isEmpty());
}
