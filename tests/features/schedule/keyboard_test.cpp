// The day schedule from the keyboard alone: every key goes to the widget that
// has the focus, as the window system would deliver it, and what the keys did
// is read back from the stored plan.
#include "schedule_world.h"

#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_timeline.h"
#include "features/schedule/start_block_dialog.h"
#include "features/schedule/tray_chip.h"

#include "support/event_loop.h"
#include "support/keyboard.h"

#include <QLineEdit>
#include <QTest>

namespace {

class ScheduleKeyboardTest : public ScheduleWorld {
protected:
    std::unique_ptr<DayScheduleScreen> openActive()
    {
        auto screen = open();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    // The window manager gives the window back once a dialog has closed.
    static void backTo(QWidget& screen)
    {
        screen.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    static void press(int key) { keyboard::press(key); }
    static bool tabTo(const QString& name) { return keyboard::tabTo(name); }
    static QString focused() { return keyboard::holderName(); }
};

TEST_F(ScheduleKeyboardTest, KeysAloneAddPlaceMoveUnplaceAndStartABlockByTheDragsRules)
{
    at(10, 20);
    const PlanBlock eleven = seed(QStringLiteral("DBMS unit 3"), 30, 660);
    auto screen = openActive();
    ASSERT_TRUE(tabTo(QStringLiteral("composerTitle")));
    keyboard::type(QStringLiteral("Graphs L-10"));
    press(Qt::Key_Return);
    ASSERT_EQ(screen->board().plan().tray().size(), 1u);
    const PlanBlock graphs = screen->board().plan().tray().front();
    ASSERT_EQ(graphs.minutes, 50);

    // Enter on the chip: the first half hour it fits in is now, 10:00.
    ASSERT_TRUE(tabTo(QStringLiteral("trayChip:") + graphs.id));
    press(Qt::Key_Return);
    EXPECT_EQ(stored(graphs.id)->start, 600);
    EXPECT_EQ(focused(), QStringLiteral("placedCard:") + graphs.id) << "the keyboard goes with the block";

    // Down would run into 11:00, so it is refused like a drop that does not fit.
    press(Qt::Key_Down);
    EXPECT_EQ(stored(graphs.id)->start, 600);
    press(Qt::Key_Up);
    EXPECT_EQ(stored(graphs.id)->start, 600) << "nothing before the current half hour";

    // Delete sends it back to the tray, where the keyboard follows it.
    press(Qt::Key_Delete);
    EXPECT_FALSE(stored(graphs.id)->start);
    EXPECT_EQ(focused(), QStringLiteral("trayChip:") + graphs.id);

    // With 11:00 out of the way the block moves down a half hour at a time.
    screen->board().unschedule(eleven.id);
    ASSERT_TRUE(tabTo(QStringLiteral("trayChip:") + graphs.id));
    press(Qt::Key_Return);
    ASSERT_EQ(stored(graphs.id)->start, 600);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(stored(graphs.id)->start, 660);
    press(Qt::Key_Up);
    EXPECT_EQ(stored(graphs.id)->start, 630);

    // Enter on a card asks first, with the tap's dialog; Escape leaves it be.
    press(Qt::Key_Return);
    auto* dialog = qobject_cast<StartBlockDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    backTo(*screen);
    EXPECT_EQ(focused(), QStringLiteral("placedCard:") + graphs.id) << "the keyboard is back on the card";
    EXPECT_EQ(stored(graphs.id)->start, 630);
    EXPECT_FALSE(values.pickedBlock());

    // Its "Unplace", by Tab and Space.
    press(Qt::Key_Return);
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(tabTo(QStringLiteral("unplaceButton")));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_FALSE(stored(graphs.id)->start);

    // And "Start", which Enter means.
    backTo(*screen);
    ASSERT_EQ(focused(), QStringLiteral("trayChip:") + graphs.id) << "the keyboard followed the block to the tray";
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    press(Qt::Key_Return);
    ASSERT_TRUE(values.pickedBlock());
    EXPECT_EQ(values.pickedBlock()->id, graphs.id);
    EXPECT_EQ(values.startMode(), StartMode::oneTask);
}

TEST_F(ScheduleKeyboardTest, DeleteOnAChipRemovesItAndTheKeyboardStaysInTheTray)
{
    const PlanBlock first = seed(QStringLiteral("Graphs L-10"), 30);
    const PlanBlock second = seed(QStringLiteral("Flashcards"), 25);
    auto screen = openActive();
    ASSERT_TRUE(tabTo(QStringLiteral("trayChip:") + first.id));
    press(Qt::Key_Delete);
    EXPECT_FALSE(stored(first.id));
    EXPECT_EQ(focused(), QStringLiteral("trayChip:") + second.id);
    press(Qt::Key_Delete);
    EXPECT_FALSE(stored(second.id));
    EXPECT_EQ(focused(), QStringLiteral("composerTitle")) << "back to writing a new one";
}

TEST_F(ScheduleKeyboardTest, TabReadsTheScreenTopToBottomAndEachBlockSaysItsKeys)
{
    at(10, 20);
    const PlanBlock late = seed(QStringLiteral("Late"), 30, 780);
    const PlanBlock chip = seed(QStringLiteral("Waiting"), 30);
    const PlanBlock early = seed(QStringLiteral("Early"), 30, 630);
    auto screen = openActive();
    ASSERT_TRUE(tabTo(QStringLiteral("backButton")));
    QStringList order;
    for (int i = 0; i < 9; ++i) {
        order << focused();
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("backButton"), QStringLiteral("composerTitle"),
                                  QStringLiteral("composerMinutes"), QStringLiteral("trayChip:") + chip.id,
                                  QStringLiteral("removeBlockButton:") + chip.id,
                                  QStringLiteral("placedCard:") + early.id, QStringLiteral("placedCard:") + late.id,
                                  QStringLiteral("startNextButton"), QStringLiteral("backButton")}))
        << "the add button is disabled while the field is empty";
    EXPECT_TRUE(screen->findChild<TrayChip*>()->toolTip().contains(QStringLiteral("Enter")));
    EXPECT_FALSE(screen->findChild<PlacedCard*>()->accessibleDescription().isEmpty());
}

} // namespace
