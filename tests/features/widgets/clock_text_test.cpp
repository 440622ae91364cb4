#include "features/widgets/clock_text.h"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(ClockText, MinutesAndSecondsBelowAnHourHoursFromAnHourOn)
{
    const struct {
        seconds left;
        const char* text;
    } cases[] = {
        {minutes(59) + seconds(59), "59:59"},
        {hours(1), "1:00:00"},
        {seconds(5), "00:05"},
        {hours(10), "10:00:00"},
        {seconds(0), "00:00"},
        {seconds(-3), "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockText(c.left).toStdString(), c.text) << c.left.count() << " s";
}
