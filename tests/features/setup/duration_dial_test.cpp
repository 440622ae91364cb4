#include "features/agent/agent_view.h"
#include "features/setup/duration_dial.h"

#include "features/theme/app_theme.h"
#include "support/event_loop.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int stripWidth = 512;

class DurationDialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dial.resize(stripWidth, DurationDial::stripHeight);
        dial.show();
    }

    QTimer* directionTimer() const { return dial.findChild<QTimer*>(QStringLiteral("dialDirectionTimer")); }
    QPoint at(qreal x) const { return QPoint(qRound(x), DurationDial::stripHeight / 2); }

    QList<int> changes;
    DurationDial dial{50, [this](int minutes) { changes << minutes; }};
};

TEST_F(DurationDialTest, TapsAtTheEndsAndTheMiddlePickFiveOneEightyAndNinetyFive)
{
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(0));
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(stripWidth));
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(stripWidth / 2.0));
    EXPECT_EQ(changes, (QList<int>{5, 180, 95}));
    EXPECT_EQ(dial.dialValue(), 95);
    // Halves go away from zero, and the ends clamp.
    EXPECT_EQ(DurationDial::valueAt(0.5 * 400, 400), 95);
    EXPECT_EQ(DurationDial::valueAt(-30, 400), 5);
    EXPECT_EQ(DurationDial::valueAt(430, 400), 180);
    EXPECT_EQ(DurationDial::valueAt(10, 0), 5);
}

TEST_F(DurationDialTest, ADragReportsOnlyChangesWalksTheWayOfTheValueAndSettlesAtOnceOnRelease)
{
    QTest::mousePress(&dial, Qt::LeftButton, {}, at(100));
    const int first = DurationDial::valueAt(100, stripWidth);
    ASSERT_EQ(changes, QList<int>{first});
    for (int x = 101; x <= 400; ++x)
        QTest::mouseMove(&dial, at(x));
    EXPECT_EQ(dial.dialDirection(), 1);
    EXPECT_EQ(dial.figure()->mood(), AgentMood::moonwalk);
    EXPECT_TRUE(dial.figure()->mirrored());
    for (int x = 399; x >= 300; --x)
        QTest::mouseMove(&dial, at(x));
    EXPECT_EQ(dial.dialDirection(), -1);
    EXPECT_FALSE(dial.figure()->mirrored());

    ASSERT_GT(changes.size(), 10);
    for (qsizetype i = 1; i < changes.size(); ++i)
        EXPECT_NE(changes[i], changes[i - 1]) << "at " << i;
    EXPECT_EQ(changes.last(), DurationDial::valueAt(300, stripWidth));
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
    ASSERT_TRUE(waitUntil([&] { return dial.dialDirection() == 0; }, 2000));
    EXPECT_EQ(dial.figure()->mood(), AgentMood::greeting);
}

TEST_F(DurationDialTest, LeavingTheScreenCancelsTheHold)
{
    QTest::mouseClick(&dial, Qt::LeftButton, {}, at(0));
    ASSERT_TRUE(directionTimer()->isActive());
    dial.hide();
    EXPECT_FALSE(directionTimer()->isActive());
}

TEST_F(DurationDialTest, AValueFromOutsideMovesTheFigureWithoutReportingIt)
{
    dial.setDialValue(200);
    EXPECT_TRUE(changes.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return dial.figure()->x() == stripWidth - DurationDial::figureSize; }, 2000));
    EXPECT_EQ(DurationDial::figureLeft(5, stripWidth), 0);
    EXPECT_DOUBLE_EQ(DurationDial::figureLeft(180, stripWidth), stripWidth - DurationDial::figureSize);
}

TEST_F(DurationDialTest, KeysStepByFiveAndThirtyAndJumpToTheEndsReportingEachChange)
{
    struct Case {
        const char* name;
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {"Right", 50, Qt::Key_Right, 55},
        {"Up", 50, Qt::Key_Up, 55},
        {"Left", 50, Qt::Key_Left, 45},
        {"Down", 50, Qt::Key_Down, 45},
        {"Page Up", 50, Qt::Key_PageUp, 80},
        {"Page Down", 50, Qt::Key_PageDown, 20},
        {"Home", 50, Qt::Key_Home, 5},
        {"End", 50, Qt::Key_End, 240},
        {"Page Down near the bottom stops at 5", 20, Qt::Key_PageDown, 5},
        {"Page Up near the top stops at 240", 230, Qt::Key_PageUp, 240},
        {"a picked 47 goes up to the next step", 47, Qt::Key_Right, 50},
        {"a picked 47 goes down to the step below", 47, Qt::Key_Left, 45},
        {"the pointer's end is not the keys' end", 180, Qt::Key_Right, 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dial.setDialValue(c.from);
        changes.clear();
        QTest::keyClick(&dial, c.key);
        EXPECT_EQ(dial.dialValue(), c.to);
        EXPECT_EQ(changes, QList<int>{c.to});
    }
    // At an end a key that would pass it reports nothing.
    dial.setDialValue(DurationDial::keyMax);
    changes.clear();
    QTest::keyClick(&dial, Qt::Key_End);
    QTest::keyClick(&dial, Qt::Key_Right);
    QTest::keyClick(&dial, Qt::Key_Home);
    QTest::keyClick(&dial, Qt::Key_Down);
    EXPECT_EQ(changes, (QList<int>{5}));
    EXPECT_EQ(dial.dialDirection(), -1) << "the figure walks the way of the keys too";
    EXPECT_EQ(dial.focusPolicy(), Qt::StrongFocus);
}

TEST_F(DurationDialTest, AssistiveTechnologyReadsAndSetsTheMinutesAsOnASlider)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&dial);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Session length"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("50 minutes"));
    EXPECT_TRUE(face->state().focusable);
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(value->minimumValue().toInt(), 5);
    EXPECT_EQ(value->maximumValue().toInt(), 240);
    EXPECT_EQ(value->minimumStepSize().toInt(), 5);

    QTest::keyClick(&dial, Qt::Key_Left);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("45 minutes"));
    value->setCurrentValue(35);
    EXPECT_EQ(dial.dialValue(), 35);
    EXPECT_EQ(changes, (QList<int>{45, 35})) << "a value set by assistive technology is the user's choice";
    value->setCurrentValue(900);
    EXPECT_EQ(dial.dialValue(), 240);
}

TEST(DurationTrack, FillsThePrimaryGradientUpToTheValueOverAFaintTrackWithTicks)
{
    const ThemeColors colors = AppTheme::light().colors();
    QImage image(350, DurationDial::stripHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintDurationTrack(painter, 350, 92, colors);  // t = 0.5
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
