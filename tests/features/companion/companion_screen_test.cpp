#include "features/companion/companion_screen.h"

#include "data/journal.h"
#include "data/settings.h"
#include "features/companion/anchor.h"
#include "features/companion/free_time.h"
#include "features/widgets/thin_bar.h"
#include "services/session/focus_session.h"
#include "support/screens_world.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb amber = 0xFFE5A524;
constexpr QRgb red = 0xFFE5484D;

class CompanionScreenTest : public testing::Test {
protected:
    std::unique_ptr<CompanionScreen> makeScreen()
    {
        auto screen = std::make_unique<CompanionScreen>(
            world.context(), CompanionScreen::Actions{.onClose = [this] { ++closes; }, .onOpen = [this] { ++opens; }});
        screen->resize(CompanionScreen::cardWindow);
        return screen;
    }

    static QRgb textColor(QWidget* widget) { return widget->palette().color(QPalette::WindowText).rgba(); }

    ScreensWorld world;
    int closes = 0;
    int opens = 0;
};

TEST_F(CompanionScreenTest, UnderSixMinutesTheClockAndTheBorderTurnAmber)
{
    world.lockIn(10);
    auto screen = makeScreen();
    auto* clock = findChildNamed<QLabel>(*screen, "timeLeft");
    world.passSeconds(4 * 60);
    EXPECT_EQ(clock->text(), QStringLiteral("06:00"));
    EXPECT_EQ(textColor(clock), white);
    EXPECT_EQ(screen->border(), CardBorder::quiet);

    world.passSeconds(1);
    EXPECT_EQ(clock->text(), QStringLiteral("05:59"));
    EXPECT_EQ(textColor(clock), amber);
    EXPECT_EQ(screen->border(), CardBorder::amber);
}

TEST_F(CompanionScreenTest, APhoneUpTurnsTheCardRedUnlessTheClockIsPaused)
{
    world.lockIn(50);
    auto screen = makeScreen();
    auto* warning = findChildNamed<QLabel>(*screen, "warning");
    auto* pausedLink = findChildNamed<QToolButton>(*screen, "pausedLink");
    EXPECT_TRUE(warning->isHidden());
    EXPECT_TRUE(pausedLink->isHidden());

    world.session().phoneSeen();
    EXPECT_EQ(screen->border(), CardBorder::red);
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->text(), QStringLiteral("Put the phone down"));
    EXPECT_EQ(textColor(warning), red);

    world.session().pause(QStringLiteral("Phone call from home"));
    EXPECT_EQ(screen->border(), CardBorder::quiet);
    EXPECT_TRUE(warning->isHidden());
    EXPECT_FALSE(pausedLink->isHidden());
    EXPECT_EQ(pausedLink->text(), QStringLiteral("Paused · tap to resume"));

    // The rule itself, for a phone still reported up while paused.
    EXPECT_EQ(cardBorderFor(true, true, minutes(30)), CardBorder::quiet);
    EXPECT_EQ(cardBorderFor(true, true, minutes(5)), CardBorder::amber);
    EXPECT_EQ(cardBorderFor(true, false, minutes(5)), CardBorder::red);

    pausedLink->click();
    EXPECT_FALSE(world.session().paused());
    EXPECT_TRUE(pausedLink->isHidden());
}

TEST_F(CompanionScreenTest, FreeTimeCountsUnlocksAndNamesTheRunningPass)
{
    world.lockIn(50);
    auto screen = makeScreen();
    auto* freeTime = findChildNamed<FreeTime>(*screen, "freeTime");
    EXPECT_EQ(freeTime->text(), QStringLiteral("20:00 free time · 2 unlocks"));
    EXPECT_DOUBLE_EQ(freeTime->bar()->value(), 1.0);

    world.grantPassOn(7, QStringLiteral("https://www.reddit.com/r/chemistry/"), QStringLiteral("r/chemistry"));
    world.passSeconds(30);
    EXPECT_EQ(freeTime->text(), QStringLiteral("09:30 · reddit.com"));
    EXPECT_EQ(freeTime->bar()->fillColor().rgba(), amber);
    EXPECT_NEAR(freeTime->bar()->value(), (10 * 60 + 9 * 60 + 30) / 1200.0, 1e-9);

    world.passSeconds(10 * 60);
    EXPECT_EQ(freeTime->text(), QStringLiteral("10:00 free time · 1 unlock"));
    EXPECT_NE(freeTime->bar()->fillColor().rgba(), amber);

    world.grantPassOn(8, QStringLiteral("https://www.twitch.tv/chemlive"), QStringLiteral("Chem live"));
    world.passSeconds(10 * 60);
    EXPECT_EQ(freeTime->text(), QStringLiteral("no free time left"));
    EXPECT_DOUBLE_EQ(freeTime->bar()->value(), 0.0);
}

TEST_F(CompanionScreenTest, WithoutAPublishedPhoneKeyNothingAboutThePhone)
{
    world.lockIn(50);
    auto screen = makeScreen();
    EXPECT_TRUE(findChildNamed(*screen, "phoneLine")->isHidden());
}

TEST_F(CompanionScreenTest, TheAnchorCountsTodayAgainstTheDaysMinimum)
{
    world.context().services.settings().setAnchorMinutes(30);
    world.lockIn(50, QStringLiteral("Alkenes and their reactions"));
    auto screen = makeScreen();
    auto* anchor = findChildNamed<Anchor>(*screen, "anchor");
    EXPECT_EQ(anchor->text(), hoursText(0) + QStringLiteral(" of ") + hoursText(30) + QStringLiteral(" today"));

    world.passSeconds(31 * 60);
    EXPECT_EQ(anchor->text(), QStringLiteral("anchor met · ") + hoursText(31) + QStringLiteral(" today"));
    EXPECT_EQ(anchor->bar()->fillColor().rgba(), amber);
    EXPECT_EQ(findChildNamed<QLabel>(*screen, "subject")->text(), QStringLiteral("Alkenes and their reactions"));
}

TEST_F(CompanionScreenTest, OpenAndCloseRunTheirActions)
{
    world.lockIn(50);
    auto screen = makeScreen();
    EXPECT_EQ(findChildNamed<QToolButton>(*screen, "openQuorvel")->toolTip(), QStringLiteral("Open Quorvel"));
    EXPECT_EQ(findChildNamed<QToolButton>(*screen, "closeQuorvel")->toolTip(), QStringLiteral("Close Quorvel"));
    findChildNamed<QToolButton>(*screen, "openQuorvel")->click();
    findChildNamed<QToolButton>(*screen, "closeQuorvel")->click();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
}

// The border as drawn, sampled half way down the card's left edge; the
// window around the card stays transparent.
TEST_F(CompanionScreenTest, TheBorderIsPaintedInItsColour)
{
    world.lockIn(10);
    auto screen = makeScreen();
    const auto borderPixel = [&] {
        const QImage image = render(*screen, CompanionScreen::cardWindow);
        const QRectF card = screen->cardRect();
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the window corner is not transparent";
        return QColor::fromRgba(image.pixel(int(card.left()), int(card.center().y())));
    };
    const QColor quiet = borderPixel();
    EXPECT_EQ(quiet.red(), quiet.green());
    EXPECT_EQ(quiet.green(), quiet.blue());
    EXPECT_GT(quiet.red(), 0x1A) << "the faint white line is missing";
    EXPECT_LT(quiet.red(), 0x50);

    world.passSeconds(5 * 60);
    EXPECT_EQ(borderPixel().rgba(), amber);

    world.session().phoneSeen();
    EXPECT_EQ(borderPixel().rgba(), red);
}

} // namespace
