// A whole first session from the keyboard alone, through the program's own
// screens and dialogs: no click anywhere, every key to whatever holds the
// focus. Only the world moves by itself: the clock, and the windows the
// guard finds on the desktop.
#include "shell_fixture.h"

#include "app/companion_window.h"
#include "app/root_view.h"
#include "data/settings.h"
#include "features/app_values.h"
#include "features/setup/duration_dial.h"
#include "features/setup/setup_screen.h"

#include "support/event_loop.h"
#include "support/keyboard.h"

#include <QLabel>
#include <QTest>

namespace {

using keyboard::holderName;
using keyboard::press;
using keyboard::tabTo;
using keyboard::type;

// The window that should hold the keyboard is the active one, as when the
// user brings it forward.
bool activated(QWidget* window)
{
    return keyboard::arrivesIn(window);
}

bool modalOpen(const char* name)
{
    return waitUntil([name] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String(name);
    });
}

} // namespace

TEST_F(ShellFixture, AWholeFirstSessionFromTheKeyboardAlone)
{
    realDialogs = true;
    makeApp();
    app->start();
    ASSERT_TRUE(activated(window.get()));

    // Any key skips the splash.
    ASSERT_EQ(holderName(), QStringLiteral("splashScreen"));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("startScreen")); }));

    ASSERT_TRUE(tabTo(QStringLiteral("oneTaskChoice")));
    press(Qt::Key_Space);
    EXPECT_EQ(app->values().startMode(), StartMode::oneTask);
    ASSERT_TRUE(waitUntil([&] { return holderName() == QStringLiteral("whatField"); }))
        << "the setup screen opens on its first field, not " << holderName().toStdString();

    type(QStringLiteral("Graphs L-10"));
    press(Qt::Key_Tab);
    ASSERT_EQ(holderName(), QStringLiteral("finishField"));
    type(QStringLiteral("problems 1-5 solved"));
    press(Qt::Key_Tab);
    ASSERT_EQ(holderName(), QStringLiteral("whyField"));
    type(QStringLiteral("placements in four months"));

    // Back up to the dial, which lies above the fields, and take 15 minutes off.
    ASSERT_TRUE(tabTo(QStringLiteral("durationDial"), true));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    auto* setup = window->findChild<SetupScreen*>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->minutes(), 35);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("minutesLabel"))->text(), QStringLiteral("35 min"));

    // Enter in the last field goes on to the day's minimum; half an hour more.
    ASSERT_TRUE(tabTo(QStringLiteral("whyField")));
    press(Qt::Key_Return);
    ASSERT_EQ(setup->step(), SetupScreen::Step::anchor);
    ASSERT_TRUE(tabTo(QStringLiteral("anchorMore")));
    press(Qt::Key_Space);
    EXPECT_EQ(services->settings().anchorMinutes(), 210);

    ASSERT_TRUE(tabTo(QStringLiteral("nextButton")));
    press(Qt::Key_Space);
    ASSERT_EQ(session().phase(), FocusPhase::gettingReady);
    EXPECT_EQ(session().what(), QStringLiteral("Graphs L-10"));
    EXPECT_EQ(session().minutes(), 35);

    // The editor open on the desktop is gathered onto the list.
    guard().check(clock.now());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("readyScreen")); }));
    ASSERT_TRUE(tabTo(QStringLiteral("lockIn")));
    press(Qt::Key_Space);
    ASSERT_EQ(session().phase(), FocusPhase::locked);
    ASSERT_TRUE(companion().compact());

    // Another program comes forward: the question opens, and "Close it" answers.
    showIntruder();
    ASSERT_TRUE(modalOpen("unlockDialog"));
    ASSERT_TRUE(activated(QApplication::activeModalWidget()));
    ASSERT_TRUE(tabTo(QStringLiteral("closeIt")));
    press(Qt::Key_Space);
    EXPECT_FALSE(guard().asking());
    EXPECT_TRUE(desktop.front().minimized) << "the intruder was put away";
    ASSERT_TRUE(waitUntil([&] { return companion().compact(); }));

    // From the card, its close button opens the quit gate; "Keep going" stays.
    ASSERT_TRUE(activated(window.get()));
    ASSERT_TRUE(tabTo(QStringLiteral("closeQuorvel")));
    press(Qt::Key_Space);
    ASSERT_TRUE(modalOpen("quitGate"));
    ASSERT_TRUE(activated(QApplication::activeModalWidget()));
    ASSERT_TRUE(tabTo(QStringLiteral("keepGoing")));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(session().phase(), FocusPhase::locked);
    EXPECT_TRUE(waitUntil([&] { return companion().compact(); }));
    session().stop(false);
}
