#include "app/restart_backoff.h"

#include "core/clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Killed again and again, the program is always started again: each time a
// step later, up to the last step; once it has run a minute, at once again.
TEST(RestartBackoff, StepsUpWhileTheProgramKeepsEndingAndNeverRefuses)
{
    ManualClock clock(QDateTime(QDate(2027, 3, 5), QTime(9, 0)));
    RestartBackoff backoff(clock);
    const RestartBackoff::Delay expected[] = {0ms, 0ms, 1s, 2s, 5s, 10s, 30s, 30s, 30s};
    for (const RestartBackoff::Delay delay : expected) {
        EXPECT_EQ(backoff.next(), delay);
        // Killed half a second after it was started again.
        clock.advanceMs(delay.count() + 500);
    }
    // Ran for a minute since its last start: it is started at once.
    clock.advanceSecs(60);
    EXPECT_EQ(backoff.next(), 0ms);
    clock.advanceMs(500);
    EXPECT_EQ(backoff.next(), 0ms);
    // A wall clock set back does not make the restarts look calm, nor hurried.
    clock.setWallClockMs(-3'600'000);
    EXPECT_EQ(backoff.next(), 1s);
}
