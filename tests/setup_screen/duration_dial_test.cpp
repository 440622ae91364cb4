#include "features/agent/agent_view.h"
#include "features/setup/duration_dial.h"

#include "core/theme/app_theme.h"
#include "support/event_loop.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A fixed width lets the tests work out which minute a pixel stands for.
constexpr int stripWidth = 512;

class DurationDialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dial.resize(stripWidth, DurationDial::stripHeight);
        dial.show();
    }

    QTimer* directionTimer() const { return dial.findChild<QTimer*>(QStringLiteral("dialDirectionTimer")); }
    // Half the height keeps the pointer on the strip, so only x decides the value.
    QPoint at(qreal x) const { return QPoint(qRound(x), DurationDial::stripHeight / 2); }

    // Declared before the dial because the dial's callback appends to it.
    QList<int> changes;
    DurationDial dial{50, [this](int minutes) { changes << minutes; }};
};

TEST_F(DurationDialTest, TapsAtTheEndsAndTheMiddlePickFiveOneEightyAndNinetyFive)
{
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(0));
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(stripWidth));
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(stripWidth / 2.0));
    // The middle is 5 + 0.5 × 175 = 92.5 minutes, or 18.5 steps of five. The half goes up to 19
    // steps, hence 95 and not 90.
    EXPECT_EQ(changes, (QList<int>{5, 180, 95}));
    EXPECT_EQ(dial.dialValue(), 95);
    // Halves go away from zero, and the ends clamp.
    EXPECT_EQ(DurationDial::valueAt(0.5 * 400, 400), 95);
    EXPECT_EQ(DurationDial::valueAt(-30, 400), 5);
    EXPECT_EQ(DurationDial::valueAt(430, 400), 180);
    // A width of 0 gives no fraction to work with, so the answer is the lower end and not a
    // division by zero.
    EXPECT_EQ(DurationDial::valueAt(10, 0), 5);
}

TEST_F(DurationDialTest, ADragReportsOnlyChangesWalksTheWayOfTheValueAndSettlesAtOnceOnRelease)
{
    QTest::mousePress(&dial, Qt::LeftButton, {}, at(100));
    // x = 100 is 5 + 100 ÷ 512 × 175, about 39.2 minutes, which snaps to 40. The press itself
    // already reports this value, before any move.
    const int first = DurationDial::valueAt(100, stripWidth);
    ASSERT_EQ(changes, QList<int>{first});
    // Moves one pixel at a time. A step of five minutes is about 14.6 pixels wide, so most moves
    // land on the value already held and must stay silent.
    for (int x = 101; x <= 400; ++x)
        QTest::mouseMove(&dial, at(x));
    EXPECT_EQ(dial.dialDirection(), 1);
    EXPECT_EQ(dial.figure()->mood(), AgentMood::moonwalk);
    EXPECT_TRUE(dial.figure()->mirrored());
    for (int x = 399; x >= 300; --x)
        QTest::mouseMove(&dial, at(x));
    EXPECT_EQ(dial.dialDirection(), -1);
    EXPECT_FALSE(dial.figure()->mirrored());

    // The loop below would also pass on an empty list, so a fair number of reports is required
    // first.
    ASSERT_GT(changes.size(), 10);
    for (qsizetype i = 1; i < changes.size(); ++i)
        EXPECT_NE(changes[i], changes[i - 1]) << "at " << i;
    EXPECT_EQ(changes.last(), DurationDial::valueAt(300, stripWidth));
    // The hold must still be running here, otherwise the release would have nothing to cut short
    // and the checks after it would prove little.
    ASSERT_TRUE(directionTimer()->isActive());
    QTest::mouseRelease(&dial, Qt::LeftButton, {}, at(300));
    EXPECT_EQ(dial.dialDirection(), 0);
    EXPECT_EQ(dial.figure()->mood(), AgentMood::greeting);
    EXPECT_FALSE(directionTimer()->isActive());
}

TEST_F(DurationDialTest, AfterATapTheFigureWalksUntilTheHoldTimeRunsOut)
{
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(stripWidth));
    EXPECT_EQ(dial.dialDirection(), 1);
    QTimer* timer = directionTimer();
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 260);
    EXPECT_TRUE(timer->isSingleShot());
    // A tap on the same value changes nothing and does not restart the hold.
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(stripWidth - 1));
    EXPECT_EQ(changes, QList<int>{180});
    // The limit of two seconds is far above the 260 ms hold, to leave room for a slow machine.
    ASSERT_TRUE(waitUntil([&] { return dial.dialDirection() == 0; }, 2000));
    EXPECT_EQ(dial.figure()->mood(), AgentMood::greeting);
}

TEST_F(DurationDialTest, LeavingTheScreenCancelsTheHold)
{
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(0));
    ASSERT_TRUE(directionTimer()->isActive());
    // Hiding stops the timer, so it cannot fire for a dial that is out of sight.
    dial.hide();
    EXPECT_FALSE(directionTimer()->isActive());
}

TEST_F(DurationDialTest, AValueFromOutsideMovesTheFigureWithoutReportingIt)
{
    dial.setDialValue(200);
    EXPECT_TRUE(changes.isEmpty());
    // 200 minutes lies beyond the pointer's 180, so the figure stops at the right edge instead of
    // leaving the strip. The test waits because the figure may take some time to get there.
    ASSERT_TRUE(waitUntil([&] { return dial.figure()->x() == stripWidth - DurationDial::figureSize; }, 2000));
    EXPECT_EQ(DurationDial::figureLeft(5, stripWidth), 0);
    EXPECT_DOUBLE_EQ(DurationDial::figureLeft(180, stripWidth), stripWidth - DurationDial::figureSize);
}

TEST(DurationTrack, FillsThePrimaryGradientUpToTheValueOverAFaintTrackWithTicks)
{
    const ThemeColors colors = AppTheme::light().colors();
    // 350 pixels for a range of 175 minutes makes two pixels per minute, which keeps the positions
    // below easy to work out.
    QImage image(350, DurationDial::stripHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintDurationTrack(painter, 350, 92, colors);  // t = 0.5
    // Painting has to be finished before the pixels are read.
    painter.end();
    const int trackMiddle = DurationDial::stripHeight - 8 - 5;
    // Full primary just before the end of the fill, the faded track after it.
    const QColor filledEnd = image.pixelColor(170, trackMiddle);
    EXPECT_NEAR(filledEnd.red(), colors.primary.red(), 12);
    EXPECT_NEAR(filledEnd.blue(), colors.primary.blue(), 12);
    EXPECT_NE(image.pixelColor(260, trackMiddle), filledEnd);
    // Lighter at the start of the gradient.
    EXPECT_GT(image.pixelColor(8, trackMiddle).red(), filledEnd.red() + 40);
    // A tick for 30 minutes at (30 − 5) ÷ 175 of the width, at the very bottom; none between ticks.
    EXPECT_NE(image.pixel(50, DurationDial::stripHeight - 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(70, DurationDial::stripHeight - 2), qRgb(255, 255, 255));
}

} // namespace
