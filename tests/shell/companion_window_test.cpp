// Companion window transitions on an offscreen window: order, flags, memory
// of the card's place, and failures that do not block what follows.
#include "app/companion_window.h"

#include "support/log_capture.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(CompanionWindow, TheCardStartsTwentyFourPixelsFromTheCornerAndNeverOffTheScreen)
{
    struct Case {
        std::optional<QSize> visible;
        QPoint corner;
    };
    const Case cases[] = {
        {QSize(1920, 1080), QPoint(1666, 786)},
        {QSize(200, 250), QPoint(24, 24)},
        {std::nullopt, QPoint(1666, 786)},
        {QSize(0, 0), QPoint(1666, 786)},
        {QSize(1366, 728), QPoint(1112, 434)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanionWindow::startCorner(c.visible), c.corner);
}

TEST(CompanionWindow, EachTransitionAppliesOnlyWhenItStillFits)
{
    QWidget window;
    CompanionWindow companion(&window);
    int changes = 0;
    QObject::connect(&companion, &CompanionWindow::changed, [&] { ++changes; });

    // Before enter there is nothing to suspend or resume, so neither call may send the signal.
    // Repeated calls further down must not raise the count either.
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
    // The place is set on the window itself and no call reports it, so the companion has to pick
    // it up from there.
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
    // Held by pointer so that the window can be destroyed while the companion lives on.
    auto window = std::make_unique<QWidget>();
    CompanionWindow companion(window.get());
    companion.enter();
    window.reset();
    int changes = 0;
    // Connected after enter, so the 2 at the end comes from suspend and leave, which both send the
    // signal and run their callback although the window is gone.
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
