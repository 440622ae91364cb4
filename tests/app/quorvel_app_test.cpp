// The root: screens by phase after the splash, the session shortcuts, the
// dialogs that keep each other out, and what closing the window means.
#include "shell_fixture.h"

#include "app/companion_window.h"
#include "app/root_view.h"
#include "app/splash_screen.h"
#include "features/app_values.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QKeyEvent>
#include <QTest>

namespace {

// Sees the keys that reach the window, after the program-wide handler.
class KeyRecorder : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
};

void send(QWidget& to, QEvent::Type type, int key, Qt::KeyboardModifiers held, bool repeat = false)
{
    QKeyEvent event(type, key, held, QString(), repeat);
    QApplication::sendEvent(&to, &event);
}

} // namespace

TEST_F(ShellFixture, KeysOpenTheFinishLineAndPauseOnlyWhileLockedAndOnlyOnAPlainCtrlPress)
{
    struct Case {
        const char* name;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers held;
        bool repeat;
        bool locked;
        size_t objectives;
        size_t pauses;
    };
    const Case cases[] = {
        {"Ctrl+O", QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, false, true, 1, 0},
        {"Ctrl+P", QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier, false, true, 0, 1},
        {"Ctrl+Shift+P", QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, false, true, 0, 0},
        {"Ctrl+Alt+P", QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, false, true, 0, 0},
        {"a held-down Ctrl+P repeating", QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier, true, true, 0, 0},
        {"Ctrl+P released", QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier, false, true, 0, 0},
        {"P alone", QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, false, true, 0, 0},
        {"Ctrl+O before a session", QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startApp();
        if (c.locked)
            lock();
        KeyRecorder recorder;
        window->installEventFilter(&recorder);
        send(*window, c.type, c.key, c.held, c.repeat);
        EXPECT_EQ(dialogs.objectives.size(), c.objectives);
        EXPECT_EQ(dialogs.pauseReasons.size(), c.pauses);
        const bool consumed = c.objectives + c.pauses > 0;
        if (c.type == QEvent::KeyPress) {
            EXPECT_EQ(recorder.presses, consumed ? 0 : 1) << "the key must be passed on unless it was used";
        }
        window->removeEventFilter(&recorder);
    }
}

TEST_F(ShellFixture, CtrlPTwicePausesAfterAReasonThenResumesWithoutADialog)
{
    startApp();
    lock();
    ASSERT_TRUE(companion().compact());
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(dialogs.pauseReasons.size(), size_t(1));
    EXPECT_TRUE(app->controlOpen());
    EXPECT_TRUE(companion().suspended()) << "the full window comes back for the dialog";

    dialogs.pauseReasons[0](QStringLiteral("Dinner is ready"));
    EXPECT_TRUE(session().paused());
    EXPECT_EQ(session().pauseReason(), QStringLiteral("Dinner is ready"));
    EXPECT_FALSE(app->controlOpen());
    EXPECT_TRUE(companion().compact()) << "back to the card it was";

    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.pauseReasons.size(), size_t(1));
    EXPECT_FALSE(session().paused());
}

TEST_F(ShellFixture, ACancelledPauseChangesNothingAndAFullWindowStaysFull)
{
    startApp();
    lock();
    companion().suspend();
    host.objectivesRequested();
    ASSERT_EQ(dialogs.objectives.size(), size_t(1));
    dialogs.objectives[0]();
    EXPECT_TRUE(companion().suspended()) << "it was the full window before, so it stays";

    host.pauseRequested();
    ASSERT_EQ(dialogs.pauseReasons.size(), size_t(1));
    dialogs.pauseReasons[0](std::nullopt);
    EXPECT_FALSE(session().paused());
    EXPECT_FALSE(app->controlOpen());
}

TEST_F(ShellFixture, CtrlPIsRefusedWithAReasonWhileTheUnlockQuestionIsOpenAndTakenOnceTheCardIsBack)
{
    startApp();
    lock();
    showIntruder();
    ASSERT_EQ(dialogs.intruders.size(), size_t(1));
    ASSERT_TRUE(guard().asking());
    EXPECT_TRUE(companion().suspended());

    LogCapture log;
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.pauseReasons.empty());
    EXPECT_TRUE(dialogs.objectives.empty());
    EXPECT_FALSE(session().paused());
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("[Session] pause not opened: a question is open"),
                                        QStringLiteral("[Session] objectives not opened: a question is open")}));

    dialogs.intruders[0](PermissionAnswer{});
    EXPECT_FALSE(guard().asking());
    EXPECT_TRUE(companion().compact()) << "the card comes back after the question";
    // The moment the card is back, Ctrl+P is taken.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.pauseReasons.size(), size_t(1));
}

// The program's own question about a window that closes while it is up.
TEST_F(ShellFixture, TheQuestionAboutAWindowThatClosesGoesAwayAndTheCardComesBack)
{
    realDialogs = true;
    startApp();
    lock();
    ASSERT_TRUE(companion().compact());
    showIntruder();
    const auto unlockDialogShown = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("unlockDialog") && widget->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(unlockDialogShown));
    ASSERT_TRUE(guard().asking());

    desktop.removeIf([](const WindowInfo& window) { return window.handle == 2; });
    clock.advanceSecs(1);
    guard().check(clock.now());
    EXPECT_TRUE(waitUntil([&] { return !unlockDialogShown(); }));
    EXPECT_FALSE(guard().asking());
    EXPECT_TRUE(waitUntil([&] { return companion().compact(); })) << "the card comes back";
    EXPECT_EQ(session().phase(), FocusPhase::locked);
}

TEST_F(ShellFixture, TheGuardDoesNotAskWhileThePauseDialogIsOpen)
{
    startApp();
    lock();
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(dialogs.pauseReasons.size(), size_t(1));
    showIntruder();
    EXPECT_TRUE(dialogs.intruders.empty());
    EXPECT_FALSE(guard().asking());

    dialogs.pauseReasons[0](std::nullopt);
    clock.advanceSecs(1);
    guard().check(clock.now());
    EXPECT_EQ(dialogs.intruders.size(), size_t(1)) << "asked once the dialog is gone";
}

TEST_F(ShellFixture, ClosingOutsideASessionHidesToTheTrayOrMinimises)
{
    struct Case {
        const char* name;
        bool withHost;
        bool tray;
        bool fails;
        bool hidden;
        const char* line;
    };
    const Case cases[] = {
        {"a tray", true, true, false, true, nullptr},
        {"no tray", true, false, false, false, nullptr},
        {"a host error", true, true, true, false, "Could not add the Quorvel tray icon: no session bus"},
        {"no host at all", false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        host.tray = c.tray;
        host.fails = c.fails;
        makeApp(c.withHost);
        startApp();
        EXPECT_FALSE(window->close());
        EXPECT_EQ(window->isHidden(), c.hidden);
        EXPECT_EQ(window->isMinimized(), !c.hidden);
        if (c.line) {
            EXPECT_TRUE(log.contains(QLatin1String(c.line))) << log.lines().join('\n').toStdString();
        }
        EXPECT_FALSE(app->closing());
        EXPECT_TRUE(dialogs.gates.empty());
    }
}

TEST_F(ShellFixture, ClosingDuringASessionGoesThroughTheGateAndKeepGoingRestoresTheWindowMode)
{
    startApp();
    lock();
    for (const bool fullBefore : {false, true}) {
        SCOPED_TRACE(fullBefore ? "from the full window" : "from the card");
        if (fullBefore)
            companion().suspend();
        window->close();
        ASSERT_EQ(dialogs.gates.size(), size_t(1));
        EXPECT_TRUE(companion().suspended());
        EXPECT_TRUE(app->closing());
        window->close();
        EXPECT_EQ(dialogs.gates.size(), size_t(1)) << "a second close waits for the first";
        EXPECT_FALSE(guard().mayAsk());

        std::exchange(dialogs.gates, {}).front()(false);
        EXPECT_EQ(session().phase(), FocusPhase::locked);
        EXPECT_EQ(companion().suspended(), fullBefore);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(app->closing());
        EXPECT_TRUE(guard().mayAsk());
    }
}

TEST_F(ShellFixture, QuittingAtTheGateEndsTheSessionThenHidesTheWindow)
{
    startApp();
    lock();
    window->close();
    quitThroughGate();
    EXPECT_EQ(session().phase(), FocusPhase::done);
    EXPECT_FALSE(companion().active());
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(app->closing());
    EXPECT_EQ(host.switchedOff, 1) << "the shortcuts go off with the session";
    EXPECT_FALSE(app->shortcutsOn());
}

TEST_F(ShellFixture, ExitFromTheTrayDuringASessionShowsTheGateOverTheFullWindow)
{
    startApp();
    lock();
    window->hide();
    host.exitRequested();
    ASSERT_EQ(dialogs.gates.size(), size_t(1));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(companion().suspended());
    std::exchange(dialogs.gates, {}).front()(false);
    EXPECT_TRUE(companion().compact());
    EXPECT_EQ(session().phase(), FocusPhase::locked);
}

TEST_F(ShellFixture, TheScreenFollowsThePhaseTheStartModeAndTheWindowModeWithoutRebuilding)
{
    startApp();
    RootView& root = app->rootView();
    const auto showing = [&] { return root.screen() ? root.screen()->objectName() : QString(); };
    EXPECT_EQ(showing(), QStringLiteral("startScreen"));
    app->values().setStartMode(StartMode::daySchedule);
    EXPECT_EQ(showing(), QStringLiteral("dayScheduleScreen"));
    app->values().setStartMode(StartMode::oneTask);
    EXPECT_EQ(showing(), QStringLiteral("setupScreen"));

    session().begin(std::nullopt, 50, {}, QStringLiteral("Linear algebra"), QStringLiteral("Exam"));
    EXPECT_EQ(showing(), QStringLiteral("readyScreen"));
    session().lockIn();
    EXPECT_EQ(showing(), QStringLiteral("companionScreen"));
    QWidget* card = root.screen();
    emit session().changed();
    emit companion().changed();
    EXPECT_EQ(root.screen(), card) << "a screen that is showing is not built again";

    companion().suspend();
    EXPECT_EQ(showing(), QStringLiteral("sessionScreen"));
    companion().resume();
    EXPECT_EQ(showing(), QStringLiteral("companionScreen"));
    session().stop(true);
    EXPECT_EQ(showing(), QStringLiteral("doneScreen"));
    EXPECT_EQ(window->size(), QSize(560, 720));
}

TEST_F(ShellFixture, AResumedSessionShowsTheSplashFirstThenTheCard)
{
    store->startSession(QStringLiteral("Linear algebra"), QStringLiteral("[]"), 50, QStringLiteral("Exam"));
    clock.advanceSecs(60);
    makeApp();
    RootView& root = app->rootView();
    ASSERT_NE(root.splash(), nullptr);
    EXPECT_EQ(window->centralWidget(), &root);
    app->start();
    EXPECT_EQ(session().phase(), FocusPhase::locked);
    EXPECT_TRUE(companion().compact());
    ASSERT_NE(root.splash(), nullptr) << "the splash stays until it is over";
    EXPECT_TRUE(root.splash()->isVisible());
    EXPECT_FALSE(root.screenId().has_value());
    auto* picture = root.splash()->findChild<QWidget*>(QStringLiteral("splashPicture"));
    EXPECT_LT(picture->height() + 60, window->height()) << "the picture gives way to the words in the card";
    EXPECT_TRUE(app->shortcutsOn());

    root.splash()->finish();
    EXPECT_EQ(root.screenId(), ScreenId::companion);
}

TEST_F(ShellFixture, DisposalLetsGoOfTheKeysTheGuardAndTheHost)
{
    startApp();
    lock();
    app->dispose();
    EXPECT_EQ(host.switchedOff, 1);
    EXPECT_FALSE(guard().askUser);
    EXPECT_FALSE(guard().mayAsk);
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    host.exitRequested();
    EXPECT_TRUE(dialogs.pauseReasons.empty());
    EXPECT_TRUE(dialogs.gates.empty());
}
