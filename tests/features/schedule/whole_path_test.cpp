#include "schedule_world.h"

#include "app/screens.h"
#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_timeline.h"
#include "features/setup/setup_screen.h"
#include "services/session/focus_session.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using WholePathTest = ScheduleWorld;

// From the day schedule through the setup screen and a whole session on the real engine,
// and back to a schedule that shows the block done.
TEST_F(WholePathTest, AStartedBlockIsDoneOnTheScheduleOnceItsSessionFinishes)
{
    at(10, 20);
    const PlanBlock block = seed(QStringLiteral("Graphs L-10"), 25, 630);
    const PlanBlock after = seed(QStringLiteral("DBMS unit 3"), 30, 690);
    values.setStartMode(StartMode::daySchedule);
    {
        auto screen = open();
        QSignalSpy modes(&values, &AppValues::startModeChanged);
        screen->findChild<QPushButton*>(QStringLiteral("startNextButton"))->click();
        EXPECT_EQ(modes.count(), 1);
    }

    EXPECT_EQ(values.startMode(), StartMode::oneTask);
    ASSERT_TRUE(values.pickedBlock());

    // The root now shows setup, which takes the block's title, minutes and id.
    std::unique_ptr<QWidget> shown(makeScreen(ScreenId::setup, context, {}, nullptr));
    auto* setup = qobject_cast<SetupScreen*>(shown.get());
    ASSERT_NE(setup, nullptr);
    setup->resize(560, 720);
    setup->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(setup->findChild<QLineEdit*>(QStringLiteral("whatField"))->text(), QStringLiteral("Graphs L-10"));
    EXPECT_EQ(setup->minutes(), 25);
    EXPECT_EQ(setup->blockId(), block.id);
    EXPECT_EQ(setup->findChild<QLabel*>(QStringLiteral("minutesLabel"))->text(), QStringLiteral("25 min"));

    // Setup begins the session with the block's id, as a single task.
    QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("finishField")), QStringLiteral("graphs 1-5 solved"));
    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
    FocusSession& engine = services.focusSession();
    ASSERT_EQ(engine.phase(), FocusPhase::gettingReady);
    EXPECT_EQ(engine.what(), QStringLiteral("Graphs L-10"));
    EXPECT_EQ(engine.minutes(), 25);
    EXPECT_EQ(settings().activeBlockId(), block.id);
    shown.reset();
    engine.lockIn();
    for (int second = 0; second < 2 * 3600 && engine.phase() == FocusPhase::locked; ++second) {
        clock.advanceSecs(1);
        engine.tick();
    }
    ASSERT_EQ(engine.phase(), FocusPhase::done);
    EXPECT_TRUE(engine.finished());
    EXPECT_EQ(settings().activeBlockId(), QString());

    // Back through the start screen to the schedule: a new screen reads the plan again.
    values.setStartMode(StartMode::daySchedule);
    auto screen = open();
    auto* card = screen->findChild<ScheduleTimeline*>(QStringLiteral("timeline"))->card(block.id);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->block().done);
    EXPECT_TRUE(card->accessibleName().endsWith(QStringLiteral(", done")));
    EXPECT_FALSE(card->isEnabled());
    QSignalSpy drags(&screen->board(), &ScheduleBoard::hoverChanged);
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    QTest::mouseMove(card, QPoint(80, 12));
    QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, QPoint(80, 12));
    EXPECT_EQ(drags.count(), 0);
    // The next block is offered, and the finished one no longer counts as planned.
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("startNextButton"))->accessibleName(),
              QStringLiteral("Start DBMS unit 3 · 30 min"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("plannedHours"))->text(),
              QStringLiteral("30 min planned · 3 h minimum"));
    EXPECT_TRUE(stored(after.id)->placed());
}
