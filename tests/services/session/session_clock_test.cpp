// The session's time is what the boot clock says has passed. The wall clock,
// which a user can set, only places the session in its day: setting it moves
// the deadline along and takes nothing from the session and adds nothing.
#include "support/session_fixture.h"

#include "support/log_capture.h"

using namespace std::chrono;

namespace {

class SessionClock : public SessionFixture {
protected:
    qint64 elapsedSeconds() const { return duration_cast<seconds>(session->elapsed()).count(); }
    qint64 rowDeadlineMs() { return column(QStringLiteral("deadline_ms")).toLongLong(); }

    LogCapture log;
};

} // namespace

// A `date -s '+3 sec'` loop, or a library that fakes the time: the wall clock
// gains 3 s on every real second for five real minutes.
TEST_F(SessionClock, AWallClockRunningFastTakesNothingFromTheTimeLeft)
{
    lockIn(50);
    const qint64 before = leftSeconds();
    for (int second = 0; second < 5 * 60; ++second) {
        clock.advanceSecs(1);
        clock.setWallClockMs(3000);
        session->tick();
    }
    EXPECT_EQ(leftSeconds(), before - 5 * 60);
    EXPECT_EQ(elapsedSeconds(), 5 * 60);
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    EXPECT_EQ(session->minutesToday(), 5);
    // The row follows, so a restart now resumes with the same time left.
    EXPECT_EQ(rowDeadlineMs(), session->deadline()->toMSecsSinceEpoch());
    EXPECT_EQ(log.lines().filter(QStringLiteral("clock was set forward by 3.0 s")).size(), 5 * 60);
}

// Drift under a second per tick is not a clock change worth a line, but it is
// still not study time: a wall clock gaining 0.9 s a second gains nothing.
TEST_F(SessionClock, DriftUnderASecondIsFoldedInQuietly)
{
    lockIn(50);
    const qint64 before = leftSeconds();
    for (int second = 0; second < 100; ++second) {
        clock.advanceSecs(1);
        clock.setWallClockMs(900);
        session->tick();
    }
    EXPECT_EQ(leftSeconds(), before - 100);
    EXPECT_FALSE(log.contains(QStringLiteral("clock was set")));
    EXPECT_EQ(rowDeadlineMs(), session->deadline()->toMSecsSinceEpoch());
}

struct Jump {
    const char* name;
    qint64 wallMs;
    const char* line;
};

class WallClockJump : public SessionClock, public ::testing::WithParamInterface<Jump> {};

TEST_P(WallClockJump, ChangesNothingButTheDeadline)
{
    lockIn(50);
    tickSeconds(60);
    const qint64 left = leftSeconds();
    const qint64 elapsed = elapsedSeconds();
    const int today = session->minutesToday();
    const QDateTime deadline = *session->deadline();

    clock.setWallClockMs(GetParam().wallMs);
    EXPECT_EQ(leftSeconds(), left) << "before the tick that notices";
    session->tick();
    EXPECT_EQ(leftSeconds(), left);
    EXPECT_EQ(elapsedSeconds(), elapsed);
    EXPECT_EQ(session->minutesToday(), today);
    EXPECT_EQ(session->pausedTotal(), milliseconds(GetParam().wallMs)) << "the wall's change, not a stand-still";
    EXPECT_EQ(*session->deadline(), deadline.addMSecs(GetParam().wallMs));
    EXPECT_EQ(rowDeadlineMs(), session->deadline()->toMSecsSinceEpoch());
    EXPECT_EQ(log.lines().filter(QStringLiteral("[Session] The computer's clock was set")),
              QStringList{QString::fromUtf8(GetParam().line)});

    // The session then runs out after the time it had left, not sooner or later.
    tickSeconds(int(left) - 1);
    EXPECT_EQ(session->phase(), FocusPhase::locked);
    tickSeconds(1);
    EXPECT_EQ(session->phase(), FocusPhase::done);
    EXPECT_EQ(session->focusedMinutes(), 50);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, WallClockJump,
    ::testing::Values(Jump{"OneHourForward", 3600'000,
                           "[Session] The computer's clock was set forward by 3600.0 s; the session's time left stays "
                           "as it was."},
                      Jump{"TenMinutesBack", -600'000,
                           "[Session] The computer's clock was set back by 600.0 s; the session's time left stays as "
                           "it was."}),
    [](const ::testing::TestParamInfo<Jump>& jump) { return std::string(jump.param.name); });

// Suspend: both clocks jump together. That is the sleep gap the session always
// gave back as paused time.
TEST_F(SessionClock, ASleepIsStillPausedTime)
{
    lockIn(50);
    tickSeconds(30);
    const qint64 left = leftSeconds();
    clock.advanceSecs(10 * 60);
    session->tick();
    EXPECT_EQ(leftSeconds(), left);
    EXPECT_EQ(session->pausedTotal(), seconds(10 * 60));
    EXPECT_FALSE(log.contains(QStringLiteral("clock was set")));
}

// A clock set while paused moves the pause along: the pause counts what
// really passed, and the time left is as it was at the pause.
TEST_F(SessionClock, AClockSetDuringAPauseMovesThePauseWithIt)
{
    lockIn(50);
    tickSeconds(20);
    session->pause(QStringLiteral("Doorbell"));
    const qint64 left = leftSeconds();
    clock.advanceSecs(30);
    clock.setWallClockMs(2 * 3600'000);
    tickSeconds(1);
    EXPECT_EQ(leftSeconds(), left);
    EXPECT_EQ(column(QStringLiteral("pause_started_ms")).toLongLong(), session->pausedAt()->toMSecsSinceEpoch());
    session->resumeTimer();
    EXPECT_EQ(leftSeconds(), left);
    EXPECT_EQ(session->pausedTotal(), seconds(2 * 3600 + 31));
    EXPECT_EQ(elapsedSeconds(), 20);
}
