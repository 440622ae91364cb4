#include "support/session_fixture.h"

using namespace std::chrono;

TEST_F(SessionFixture, BeginClampsMinutesAndTrimsTexts)
{
    struct Case {
        int minutes;
        QStringList objectives;
        int expectedMinutes;
        QStringList expectedObjectives;
    } cases[] = {
        {3, {}, 5, {}},
        {500, {}, 240, {}},
        {50, {" a ", "b", "", "c", "d"}, 50, {"a", "b", "c"}},
        {50, {"  ", "\n"}, 50, {}},
    };
    for (const Case& c : cases) {
        session->begin(QStringLiteral("block1"), c.minutes, c.objectives, QStringLiteral("  Maths "),
                       QStringLiteral(" exam\n"));
        EXPECT_EQ(session->minutes(), c.expectedMinutes);
        EXPECT_EQ(session->objectives(), c.expectedObjectives);
        EXPECT_EQ(session->objectiveResults().size(), size_t(c.expectedObjectives.size()));
        EXPECT_EQ(session->what(), QStringLiteral("Maths"));
        EXPECT_EQ(session->phase(), FocusPhase::gettingReady);
        EXPECT_EQ(settings.lastMinutes(), c.expectedMinutes);
    }
    EXPECT_EQ(settings.lastWhy(), QStringLiteral("exam"));
    EXPECT_EQ(settings.activeBlockId(), QStringLiteral("block1"));
    EXPECT_EQ(guard.calls.last(), QStringLiteral("startGettingReady:Maths"));
}

TEST_F(SessionFixture, LockInWritesTheRowAndStartsEverything)
{
    lockIn(45);
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    EXPECT_TRUE(session->ticking());
    EXPECT_EQ(column(QStringLiteral("planned_minutes")).toInt(), 45);
    EXPECT_EQ(column(QStringLiteral("clock_minutes")).toInt(), 45);
    EXPECT_EQ(column(QStringLiteral("objectives_json")).toString(), QStringLiteral("[\"Chapter 3\"]"));
    EXPECT_EQ(column(QStringLiteral("deadline_ms")).toLongLong(), clock.now().addSecs(45 * 60).toMSecsSinceEpoch());
    EXPECT_EQ(phone.published.back().first, 45 * 60);
    EXPECT_EQ(companion.enters, 1);
    EXPECT_EQ(camera.starts, 1);
    EXPECT_EQ(guard.calls.last(), QStringLiteral("lockIn"));

    // A second lock-in, or one outside getting ready, does nothing.
    session->lockIn();
    EXPECT_EQ(companion.enters, 1);
}

// Nothing could keep the session (no guardian): it stays getting ready with
// the reason, no row is written, and the next lock-in that can be kept goes.
TEST_F(SessionFixture, ALockInThatCouldNotBeKeptIsRefusedWithTheReason)
{
    QString problem = QStringLiteral("Quorvel cannot lock in: no guardian");
    session->setLockInCheck([&problem] { return problem; });
    lockIn();
    EXPECT_EQ(session->phase(), FocusPhase::gettingReady);
    EXPECT_EQ(session->lockInRefusal(), problem);
    EXPECT_FALSE(store.liveSession());
    EXPECT_EQ(companion.enters, 0);

    problem.clear();
    session->lockIn();
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    EXPECT_TRUE(session->lockInRefusal().isEmpty());
    EXPECT_TRUE(store.liveSession());
}

TEST_F(SessionFixture, CameraStartsOnlyWhenEnabledAndAvailable)
{
    settings.setCameraEnabled(false);
    lockIn();
    EXPECT_EQ(camera.starts, 0);
}

TEST_F(SessionFixture, GapsUnderFiveSecondsAreIgnoredAndLongerOnesStandStill)
{
    lockIn(50);
    const qint64 before = leftSeconds();
    clock.advanceSecs(4);
    session->tick();
    EXPECT_EQ(leftSeconds(), before - 4);
    EXPECT_EQ(session->pausedTotal(), milliseconds(0));

    clock.advanceSecs(5);
    session->tick();
    EXPECT_EQ(leftSeconds(), before - 4);
    EXPECT_EQ(session->pausedTotal(), seconds(5));

    // The computer sleeps ten minutes: nothing is taken from the session.
    clock.advanceSecs(600);
    session->tick();
    EXPECT_EQ(leftSeconds(), before - 4);
    EXPECT_EQ(column(QStringLiteral("paused_seconds")).toInt(), 605);
    EXPECT_EQ(phone.published.back().first, before - 4);
}

TEST_F(SessionFixture, HeartbeatEveryTenTicks)
{
    lockIn();
    const qint64 start = clock.nowMs();
    tickSeconds(9);
    EXPECT_EQ(column(QStringLiteral("last_seen_ms")).toLongLong(), start);
    tickSeconds(1);
    EXPECT_EQ(column(QStringLiteral("last_seen_ms")).toLongLong(), start + 10'000);
    tickSeconds(10);
    EXPECT_EQ(column(QStringLiteral("last_seen_ms")).toLongLong(), start + 20'000);
}

TEST_F(SessionFixture, TheDeadlineEndsTheSessionAsFinished)
{
    lockIn(5, QStringLiteral("Latin"));
    tickSeconds(5 * 60 - 1);
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    tickSeconds(1);
    EXPECT_EQ(session->phase(), FocusPhase::done);
    EXPECT_TRUE(session->finished());
    EXPECT_FALSE(session->ticking());
    EXPECT_EQ(session->focusedMinutes(), 5);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
    EXPECT_EQ(column(QStringLiteral("ended_ms")).toLongLong(), clock.nowMs());
    EXPECT_EQ(notifications, QStringList{QStringLiteral("5 minutes on Latin.")});
    EXPECT_EQ(settings.sessionsFinished(), 1);
    EXPECT_EQ(settings.longestFinished(), 5);
    EXPECT_EQ(settings.lastContext(), QStringLiteral("Latin"));
    EXPECT_EQ(camera.stops, 1);
    EXPECT_EQ(phone.closes, 1);
    EXPECT_EQ(companion.leaves, 1);
    EXPECT_EQ(guard.calls.last(), QStringLiteral("stop"));
}

TEST_F(SessionFixture, QuitIsNotFinishedAndShowsNoNotification)
{
    lockIn(50);
    tickSeconds(120);
    bool completed = false;
    session->stop(false, QStringLiteral("the fire alarm went off"), [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(session->phase(), FocusPhase::done);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 0);
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_EQ(settings.sessionsFinished(), 0);
    EXPECT_EQ(session->focusedMinutes(), 2);
    // stop outside a locked session completes and changes nothing.
    bool again = false;
    session->stop(true, std::nullopt, [&] { again = true; });
    EXPECT_TRUE(again);
    EXPECT_FALSE(session->finished());
}

TEST_F(SessionFixture, PauseStopsTheClockAndResumeMovesTheDeadline)
{
    lockIn(50);
    tickSeconds(60);
    const qint64 before = leftSeconds();
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        session->pause(blank);
        EXPECT_FALSE(session->paused());
    }
    session->pause(QStringLiteral(" tea "));
    ASSERT_TRUE(session->paused());
    EXPECT_EQ(column(QStringLiteral("pause_reason")).toString(), QStringLiteral("tea"));
    EXPECT_EQ(column(QStringLiteral("pause_started_ms")).toLongLong(), clock.nowMs());

    // Ten minutes of paused ticks: the clock stands, the phone hears every 20 ticks.
    const size_t publishedBefore = phone.published.size();
    tickSeconds(600);
    EXPECT_EQ(leftSeconds(), before);
    EXPECT_EQ(phone.published.size(), publishedBefore + 30);
    session->phoneSeen();
    EXPECT_EQ(session->phoneEvents(), 0);

    session->resumeTimer();
    EXPECT_FALSE(session->paused());
    EXPECT_EQ(leftSeconds(), before);
    EXPECT_EQ(session->pausedTotal(), seconds(600));
    EXPECT_TRUE(column(QStringLiteral("pause_started_ms")).isNull());
    EXPECT_EQ(column(QStringLiteral("paused_seconds")).toInt(), 600);
    EXPECT_EQ(camera.replays, 1);
    // The first tick after a pause is not a gap.
    tickSeconds(1);
    EXPECT_EQ(session->pausedTotal(), seconds(600));
}

TEST_F(SessionFixture, HalvingLeavesHalfButAtLeastAMinute)
{
    lockIn(5);
    tickSeconds(200);  // 100 s left
    session->halve();
    EXPECT_TRUE(session->halved());
    EXPECT_EQ(leftSeconds(), 60);
    EXPECT_EQ(session->clockMinutes(), 4);
    EXPECT_EQ(column(QStringLiteral("clock_minutes")).toInt(), 4);
    EXPECT_EQ(phone.published.back().first, 60);

    // A minute or less: nothing changes.
    session->halve();
    EXPECT_EQ(leftSeconds(), 60);
    tickSeconds(60);
    EXPECT_EQ(session->phase(), FocusPhase::done);
    EXPECT_TRUE(session->finished());
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
    EXPECT_EQ(session->focusedMinutes(), 4);
}

TEST_F(SessionFixture, HalvingIsIgnoredWhilePaused)
{
    lockIn(50);
    session->pause(QStringLiteral("door"));
    session->halve();
    EXPECT_FALSE(session->halved());
}

TEST_F(SessionFixture, ObjectiveResultsArePaddedAndStored)
{
    session->begin(std::nullopt, 30, {QStringLiteral("one"), QStringLiteral("two")}, QStringLiteral("x"), QString());
    session->lockIn();
    session->recordObjectiveResults({true});
    EXPECT_EQ(session->objectiveResults(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(session->resultsRecorded());
    EXPECT_EQ(column(QStringLiteral("objective_results_json")).toString(), QStringLiteral("[true,false]"));
}

TEST_F(SessionFixture, AbsenceCountsAboutOneSecondPerTickFromWhenWatchingBegan)
{
    lockIn(50);
    camera.nobodySince = clock.now().addSecs(-30);  // before the camera started: not counted
    tickSeconds(90);
    EXPECT_EQ(session->awayTotal(), seconds(90));
    EXPECT_TRUE(camera.alarm);  // past the 60-second grace

    // A gap of 5 seconds or more is not counted as absence.
    clock.advanceSecs(5);
    session->tick();
    EXPECT_EQ(session->awayTotal(), seconds(90));

    // Somebody is back.
    camera.nobodySince.reset();
    tickSeconds(1);
    EXPECT_FALSE(camera.alarm);

    // An absence that began before a pause ended counts only from its end.
    camera.nobodySince = clock.now();
    session->pause(QStringLiteral("water"));
    clock.advanceSecs(120);
    session->resumeTimer();
    tickSeconds(10);
    EXPECT_EQ(session->awayTotal(), seconds(100));

    // Low light stops the count.
    camera.dark = true;
    tickSeconds(10);
    EXPECT_EQ(session->awayTotal(), seconds(100));

    session->stop(false, QStringLiteral("done"));
    EXPECT_EQ(column(QStringLiteral("absence_seconds")).toInt(), 100);
}

TEST_F(SessionFixture, PhoneSightingsCountOncePerPickUp)
{
    lockIn();
    session->phoneSeen();
    session->phoneSeen();
    session->phoneGone();
    session->phoneSeen();
    EXPECT_EQ(session->phoneEvents(), 2);
    settings.setPhoneDetection(false);
    session->phoneGone();
    session->phoneSeen();
    EXPECT_EQ(session->phoneEvents(), 2);
}

TEST_F(SessionFixture, ResumeAfterARestartGivesBackTheDowntime)
{
    lockIn(50);
    tickSeconds(600);  // 10 minutes in; the heartbeat is current
    session->dispose();
    session.reset();

    // Down for 20 minutes.
    clock.advanceSecs(20 * 60);
    store.closeDanglingSessions();
    const auto row = store.liveSession();
    ASSERT_TRUE(row);
    settings.setPhoneKey(QStringLiteral("ABCD2345"));
    session = makeSession();
    session->resume(*row);
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    EXPECT_EQ(leftSeconds(), 40 * 60);
    EXPECT_EQ(session->pausedTotal(), minutes(20));
    EXPECT_EQ(session->objectives(), QStringList{QStringLiteral("Chapter 3")});
    EXPECT_EQ(phone.published.back(), std::make_pair(qint64(40 * 60), QStringLiteral("ABCD2345")));
    EXPECT_TRUE(session->ticking());
}

TEST_F(SessionFixture, TooLongDownClosesAtTheLastHeartbeat)
{
    lockIn(50);
    tickSeconds(600);
    const qint64 lastHeartbeat = clock.nowMs();
    session->dispose();
    session.reset();
    clock.advanceSecs(45 * 60);
    store.closeDanglingSessions();
    EXPECT_FALSE(store.liveSession());
    EXPECT_EQ(column(QStringLiteral("ended_ms")).toLongLong(), lastHeartbeat);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 0);
}

TEST_F(SessionFixture, APausedRowResumesPausedAndUnparsableJsonFallsBack)
{
    lockIn(50);
    tickSeconds(60);
    session->pause(QStringLiteral("lunch"));
    session->dispose();
    session.reset();
    clock.advanceSecs(3 * 3600);
    {
        // Damage the stored lists as an older or broken build might have left them.
        auto row = store.liveSession();
        ASSERT_TRUE(row);
        row->objectivesJson = QStringLiteral("{not json");
        row->objectiveResultsJson = QStringLiteral("[1, true]");
        session = makeSession();
        session->resume(*row);
    }
    EXPECT_TRUE(session->paused());
    EXPECT_EQ(session->pauseReason(), QStringLiteral("lunch"));
    EXPECT_EQ(leftSeconds(), 49 * 60);
    EXPECT_TRUE(session->objectives().isEmpty());
    session->resumeTimer();
    EXPECT_EQ(leftSeconds(), 49 * 60);
    EXPECT_EQ(session->pausedTotal(), hours(3));
}

TEST_F(SessionFixture, MinutesTodayAddTheRunningSessionToTheBankedOnes)
{
    lockIn(30);
    tickSeconds(30 * 60);
    EXPECT_EQ(session->bankedMinutes(), 30);
    session->reset();
    lockIn(50);
    tickSeconds(10 * 60 + 30);
    EXPECT_EQ(session->minutesToday(), 40);
    settings.setAnchorMinutes(80);
    EXPECT_DOUBLE_EQ(session->anchorProgress(), 0.5);
}

TEST_F(SessionFixture, CancelGoesBackToSetupStoringNothing)
{
    session->begin(std::nullopt, 50, {}, QStringLiteral("x"), QString());
    session->cancel();
    EXPECT_EQ(session->phase(), FocusPhase::setup);
    EXPECT_EQ(phone.closes, 1);
    EXPECT_FALSE(column(QStringLiteral("id")).isValid());
}
