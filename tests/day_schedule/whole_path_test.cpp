#include "schedule_world.h"

#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_timeline.h"
#include "services/session/focus_session.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using WholePathTest = ScheduleWorld;

// From the day schedule through setup and a whole session on the real engine,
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

    // What setup reads when it is created.
    EXPECT_EQ(values.startMode(), StartMode::oneTask);
    const std::optional<PlanBlock> picked = values.pickedBlock();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, block.id);
    EXPECT_EQ(picked->title, QStringLiteral("Graphs L-10"));
    EXPECT_EQ(picked->minutes, 25);

    // Setup begins the session with the block's id, as a single task.
    FocusSession& engine = services.focusSession();
    engine.begin(picked->id, picked->minutes, {QStringLiteral("graphs 1-5 solved")}, picked->title,
                 QStringLiteral("placements"));
    EXPECT_EQ(settings().activeBlockId(), block.id);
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
