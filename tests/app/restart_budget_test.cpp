#include "app/restart_budget.h"

#include "core/clock.h"

#include <gtest/gtest.h>

// Five restarts in any minute: the sixth waits until the oldest is a minute old.
TEST(RestartBudget, FiveInAnyMinuteThenOnlyAsTheOldestLeaveTheWindow)
{
    ManualClock clock(QDateTime(QDate(2027, 3, 5), QTime(9, 0)));
    RestartBudget budget(clock);
    for (int second = 0; second < 50; second += 10) {
        EXPECT_TRUE(budget.take()) << second;
        clock.advanceSecs(10);
    }
    // At 0:50 and 0:59.999, five are still within the minute.
    EXPECT_FALSE(budget.take());
    clock.advanceMs(9'999);
    EXPECT_FALSE(budget.take());
    // At 1:00 the first has left the window, and only it.
    clock.advanceMs(1);
    EXPECT_TRUE(budget.take());
    EXPECT_FALSE(budget.take());
    // Refusals are not counted: at 1:10 the second has left and one fits again.
    clock.advanceSecs(10);
    EXPECT_TRUE(budget.take());
}
