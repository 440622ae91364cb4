// The splash on a driver the test moves by hand: no test waits for its timers.
#include "app/splash_screen.h"
#include "app/splash_timeline.h"
#include "features/agent/agent_view.h"
#include "features/theme/app_theme.h"

#include "support/event_loop.h"
#include "support/screenshot_compare.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QTimer>

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Frames every 41 ms and the end at 1.2 s, on the test's own time.
class HandDriver : public SplashDriver {
public:
    int* nowMs;
    explicit HandDriver(int* now) : nowMs(now) {}
    void start(std::function<void()> frame, std::function<void()> finish) override
    {
        _frame = std::move(frame);
        _finish = std::move(finish);
        startedAt = *nowMs;
    }
    void cancelFinish() override { _finish = {}; }
    // Time moves on; once started, a frame every 41 ms and the end at 1.2 s.
    void advanceTo(int ms)
    {
        while (*nowMs < ms) {
            ++*nowMs;
            if (!startedAt)
                continue;
            const int since = *nowMs - *startedAt;
            if (since % splash_timeline::frameMs == 0 && _frame)
                _frame();
            if (since == splash_timeline::finishMs && _finish)
                std::exchange(_finish, {})();
        }
    }
    std::optional<int> startedAt;

private:
    std::function<void()> _frame;
    std::function<void()> _finish;
};

struct Splash {
    explicit Splash(QDateTime now = QDateTime(QDate(2027, 3, 1), QTime(9, 0))) : clock(std::move(now))
    {
        auto hand = std::make_unique<HandDriver>(&nowMs);
        driver = hand.get();
        widget = std::make_unique<SplashScreen>([this] { ++calls; }, clock, std::move(hand));
        widget->resize(560, 720);
        widget->show();
        // Its time runs from its first frame on screen.
        if (QTest::qWaitForWindowExposed(widget.get()))
            waitUntil([this] { return driver->startedAt.has_value(); }, 2000);
    }
    ManualClock clock;
    int nowMs = 0;
    int calls = 0;
    HandDriver* driver = nullptr;
    std::unique_ptr<SplashScreen> widget;
};

QRgb at(const QImage& image, QPointF point)
{
    return image.pixel(point.toPoint()) & 0xFFFFFF;
}

} // namespace

TEST(SplashTimeline, FadesInStaysAndFadesOutAndBlinksThreeTimes)
{
    struct Case {
        double elapsed, opacity, blink;
    };
    const Case cases[] = {{0, 0, 0},      {0.1, 0.5, 0},    {0.2, 1, 0},     {0.35, 1, 1},    {0.5, 1, 0},
                          {0.8, 1, 1},    {0.98, 1, 1},     {1.15, 0.25, 0},   {1.2, 0, 0},     {1.25, 0, 0},
                          {0.275, 1, std::cos(0.5 * std::numbers::pi / 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(splash_timeline::opacity(c.elapsed), c.opacity, 1e-9);
        EXPECT_NEAR(splash_timeline::blink(c.elapsed), c.blink, 1e-9);
    }
}

TEST(SplashScreen, WithoutAClickItEndsAtOnePointTwoSecondsFadedOut)
{
    Splash splash;
    splash.driver->advanceTo(5 * splash_timeline::frameMs);
    EXPECT_NEAR(splash.widget->opacity(), 1.0, 0.03);
    splash.driver->advanceTo(1199);
    EXPECT_EQ(splash.calls, 0);
    EXPECT_LT(splash.widget->opacity(), 0.1);
    splash.driver->advanceTo(1200);
    EXPECT_EQ(splash.calls, 1);
    EXPECT_TRUE(splash.widget->finished());
}

TEST(SplashScreen, AClickEndsItOnceAndTheTimerThenDoesNothing)
{
    Splash splash;
    splash.driver->advanceTo(100);
    QTest::mouseClick(splash.widget.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(splash.calls, 1);
    QTest::mouseClick(splash.widget->findChild<QWidget*>(QStringLiteral("splashPicture")), Qt::LeftButton);
    splash.driver->advanceTo(1500);
    EXPECT_EQ(splash.calls, 1);
}

TEST(SplashScreen, TheEyelidsCoverTheEyesAtABlinkAndNotBetween)
{
    Splash splash;
    auto* picture = splash.widget->findChild<QWidget*>(QStringLiteral("splashPicture"));
    ASSERT_NE(picture, nullptr);
    const auto eyes = EyelidPainter::eyeOvals(SplashScreen::pictureSide);
    const QRgb lid = 0x93AD91;

    // The frame nearest 0.35 s (8 frames, 0.328 s): the lids are all but shut.
    splash.driver->advanceTo(8 * splash_timeline::frameMs);
    EXPECT_GT(splash.widget->blink(), 0.95);
    QImage shut = picture->grab().toImage();
    for (const QRectF& eye : eyes)
        EXPECT_EQ(at(shut, eye.center()), lid);

    // 0.49 s: open again, the picture's own eyes show.
    splash.driver->advanceTo(12 * splash_timeline::frameMs);
    EXPECT_LT(splash.widget->blink(), 0.1);
    QImage open = picture->grab().toImage();
    for (const QRectF& eye : eyes)
        EXPECT_NE(at(open, eye.center()), lid);
}

TEST(SplashScreen, TheHolidayPictureUntilTheEndOf2026)
{
    Splash lastDay(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    Splash newYear(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    EXPECT_EQ(lastDay.widget->picture(), QStringLiteral(":/agent_art_santa.png"));
    EXPECT_EQ(newYear.widget->picture(), QStringLiteral(":/agent_art.png"));
    const auto shown = [](const Splash& splash) {
        return splash.widget->findChild<QWidget*>(QStringLiteral("splashPicture"))->grab().toImage();
    };
    EXPECT_NE(shown(lastDay), shown(newYear));
}

TEST(SplashScreen, FramesDoNothingWhileItIsNotShown)
{
    Splash splash;
    splash.widget->hide();
    splash.driver->advanceTo(500);
    EXPECT_EQ(splash.widget->elapsed(), 0);
}

// A window the desktop is slow to show must not use the splash up unseen; one
// that never shows still gives way.
TEST(SplashScreen, ItsTimeRunsFromItsFirstFrameOnScreenOrAfterThreeSecondsWithout)
{
    int nowMs = 0;
    int calls = 0;
    auto hand = std::make_unique<HandDriver>(&nowMs);
    HandDriver* driver = hand.get();
    const ManualClock clock(QDateTime(QDate(2027, 3, 1), QTime(9, 0)));
    SplashScreen splash([&] { ++calls; }, clock, std::move(hand));
    splash.resize(560, 720);
    driver->advanceTo(2000);
    EXPECT_FALSE(driver->startedAt) << "not on screen yet";

    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    ASSERT_TRUE(waitUntil([&] { return driver->startedAt.has_value(); }));
    driver->advanceTo(2000 + splash_timeline::finishMs - 1);
    EXPECT_EQ(calls, 0);
    driver->advanceTo(2000 + splash_timeline::finishMs);
    EXPECT_EQ(calls, 1);

    int unseenCalls = 0;
    auto unseenHand = std::make_unique<HandDriver>(&nowMs);
    HandDriver* unseenDriver = unseenHand.get();
    SplashScreen unseen([&] { ++unseenCalls; }, clock, std::move(unseenHand));
    auto* fallback = unseen.findChild<QTimer*>(QStringLiteral("splashNotShown"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->isActive());
    EXPECT_EQ(fallback->interval(), SplashScreen::notShownMs);
    fallback->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return unseenDriver->startedAt.has_value(); }));
    unseenDriver->advanceTo(*unseenDriver->startedAt + splash_timeline::finishMs);
    EXPECT_EQ(unseenCalls, 1);
}

TEST(SplashScreen, LooksAsDrawnInBothThemes)
{
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const auto& [theme, name] : {std::pair{AppTheme::light(), "splash_light"}, {AppTheme::dark(), "splash_dark"}}) {
        theme.apply(app);
        Splash splash;
        // Fully faded in, between two blinks, with the smoothing done.
        splash.driver->advanceTo(14 * splash_timeline::frameMs);
        for (auto* smoothing : splash.widget->findChildren<QPropertyAnimation*>())
            smoothing->setCurrentTime(smoothing->duration());
        EXPECT_TRUE(matchesScreenshot(splash.widget->grab().toImage(), QString::fromLatin1(name))) << name;
    }
    AppTheme::dark().apply(app);
}
