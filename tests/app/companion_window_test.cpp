// Companion window transitions on an offscreen window: order, flags, memory
// of the card's place, and failures that do not block what follows.
#include "app/companion_window.h"

#include "support/log_capture.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(CompanionWindow, TheCardStartsTwentyFourPixelsFromTheWorkAreasCornerAndNeverOffIt)
{
    struct Case {
        std::optional<QRect> workArea;
        QPoint corner;
    };
    const Case cases[] = {
        {QRect(0, 0, 1920, 1080), QPoint(1666, 786)},
        {QRect(0, 0, 200, 250), QPoint(24, 24)},
        {std::nullopt, QPoint(1666, 786)},
        {QRect(0, 0, 0, 0), QPoint(1666, 786)},
        {QRect(0, 0, 1366, 728), QPoint(1112, 434)},
        // A panel at the top or the left moves the work area's origin.
        {QRect(0, 32, 1920, 1048), QPoint(1666, 786)},
        {QRect(48, 0, 1872, 1080), QPoint(1666, 786)},
        // A primary screen right of another one.
        {QRect(1920, 0, 1920, 1080), QPoint(3586, 786)},
        // And one left of the other, below a panel.
        {QRect(-1280, 28, 1280, 996), QPoint(-254, 730)},
        {QRect(1920, 100, 200, 250), QPoint(1944, 124)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionWindow::startCorner(c.workArea), c.corner);
}

TEST(CompanionWindow, ACardOutsideItsWorkAreaComesBackInsideOrToTheCorner)
{
    const QRect area(0, 32, 1920, 1048);
    struct Case {
        const char* name;
        QPoint at;
        QPoint kept;
    };
    const Case cases[] = {
        {"inside stays", QPoint(400, 300), QPoint(400, 300)},
        {"under the top panel", QPoint(400, 10), QPoint(400, 32)},
        {"half off the right edge", QPoint(1800, 300), QPoint(1690, 300)},
        {"on a screen that went away", QPoint(-1000, 300), QPoint(1666, 786)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionWindow::keptInside(c.at, area), c.kept) << c.name;
}

TEST(CompanionWindow, EachTransitionAppliesOnlyWhenItStillFits)
{
    QWidget window;
    CompanionWindow companion(&window);
    int changes = 0;
    QObject::connect(&companion, &CompanionWindow::changed, [&] { ++changes; });

    companion.resume();
    companion.suspend();
    EXPECT_FALSE(companion.active());
    EXPECT_EQ(changes, 0);

    companion.enter();
    companion.enter();
    EXPECT_TRUE(companion.compact());
    EXPECT_EQ(window.size(), CompanionWindow::cardSize);
    EXPECT_TRUE(window.windowFlags().testFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool));
    EXPECT_EQ(changes, 1);

    companion.suspend();
    companion.suspend();
    EXPECT_TRUE(companion.suspended());
    EXPECT_EQ(window.size(), CompanionWindow::suspendedSize);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(changes, 2);

    companion.leave({});
    EXPECT_FALSE(companion.active());
    EXPECT_EQ(window.size(), CompanionWindow::mainSize);
    EXPECT_EQ(window.minimumSize(), CompanionWindow::mainMinimumSize);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
}

TEST(CompanionWindow, AMovedCardComesBackWhereItWasLeftUntilTheSessionEnds)
{
    QWidget window;
    CompanionWindow companion(&window);
    companion.enter();
    const QRect dragged(QPoint(300, 200), CompanionWindow::cardSize);
    window.setGeometry(dragged);
    companion.suspend();
    companion.resume();
    EXPECT_EQ(window.geometry(), dragged);
    companion.leave({});
    EXPECT_FALSE(companion.cornerPosition());
    companion.enter();
    EXPECT_NE(window.geometry(), dragged);
}

TEST(CompanionWindow, AFailedTransitionIsLoggedAndTheNextOneStillRuns)
{
    LogCapture log;
    auto window = std::make_unique<QWidget>();
    CompanionWindow companion(window.get());
    companion.enter();
    window.reset();
    int changes = 0;
    QObject::connect(&companion, &CompanionWindow::changed, [&] { ++changes; });
    bool done = false;
    companion.suspend([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(companion.suspended()) << "the flag set at the start stays set";
    EXPECT_TRUE(log.contains(QStringLiteral("Quorvel window transition failed: the window is gone")));
    bool left = false;
    companion.leave([&] { left = true; });
    EXPECT_TRUE(left);
    EXPECT_FALSE(companion.active());
    EXPECT_EQ(changes, 2);
}
