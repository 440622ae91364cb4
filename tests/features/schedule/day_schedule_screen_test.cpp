#include "schedule_world.h"

#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_timeline.h"
#include "features/schedule/schedule_tray.h"
#include "features/schedule/tray_chip.h"

#include "support/event_loop.h"
#include "support/screenshot_compare.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QString footerText(const QWidget& screen)
{
    return screen.findChild<QPushButton*>(QStringLiteral("startNextButton"))->accessibleName();
}

bool footerEnabled(const QWidget& screen)
{
    return screen.findChild<QPushButton*>(QStringLiteral("startNextButton"))->isEnabled();
}

QDialog* openDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("startBlockDialog") && window->isVisible())
            return qobject_cast<QDialog*>(window);
    return nullptr;
}

void press(QDialog* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    QCoreApplication::processEvents();
}

} // namespace

using DayScheduleScreenTest = ScheduleWorld;

TEST_F(DayScheduleScreenTest, AnEmptyPlanWithNothingStored)
{
    auto screen = open();
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("plannedHours"))->text(), QStringLiteral("0 min planned · 3 h minimum"));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("plannedHours"))->property("tone"), QStringLiteral("secondary"));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("trayEmptyText"))->text(),
              QStringLiteral("Add tasks above, then drag them into the day."));
    EXPECT_EQ(footerText(*screen), QStringLiteral("Add a task to start"));
    EXPECT_FALSE(footerEnabled(*screen));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("scheduleTitle"))->text(), QStringLiteral("Today’s schedule"));
    // Nothing is written by looking.
    EXPECT_EQ(settings().dayPlanJson(), QString());
}

TEST_F(DayScheduleScreenTest, TheHeaderTurnsPrimaryOnceTheMinimumIsPlanned)
{
    settings().setAnchorMinutes(60);
    seed(QStringLiteral("Graphs"), 30);
    seed(QStringLiteral("Finished"), 90, 600, true);
    auto screen = open();
    auto* hours = find<QLabel>(*screen, QStringLiteral("plannedHours"));
    EXPECT_EQ(hours->text(), QStringLiteral("30 min planned · 1 h minimum"));
    EXPECT_EQ(hours->property("tone"), QStringLiteral("secondary"));
    screen->board().add(QStringLiteral("Notes"), 30);
    EXPECT_EQ(hours->text(), QStringLiteral("1 h planned · 1 h minimum"));
    EXPECT_EQ(hours->property("tone"), QStringLiteral("primary"));
    EXPECT_EQ(hours->palette().color(QPalette::WindowText), AppTheme::current().colors().primary);
}

TEST_F(DayScheduleScreenTest, TheComposerStartsFromTheLastLengthAndAddsToTheTray)
{
    struct Case {
        int lastMinutes;
        int selected;  // index in the list, -1 for none
        const char* shown;
    };
    for (const Case& c : {Case{50, -1, "50 min"}, Case{45, 2, "45 min"}, Case{300, -1, "240 min"}, Case{1, -1, "5 min"}}) {
        SCOPED_TRACE(c.lastMinutes);
        settings().setLastMinutes(c.lastMinutes);
        auto screen = open();
        auto* minutes = find<QComboBox>(*screen, QStringLiteral("composerMinutes"));
        EXPECT_EQ(minutes->currentIndex(), c.selected);
        EXPECT_EQ(c.selected < 0 ? minutes->placeholderText() : minutes->currentText(), QString::fromLatin1(c.shown));
    }

    settings().setLastMinutes(50);
    auto screen = open();
    auto* title = find<QLineEdit>(*screen, QStringLiteral("composerTitle"));
    auto* add = find<QToolButton>(*screen, QStringLiteral("addBlockButton"));
    EXPECT_EQ(title->placeholderText(), QStringLiteral("Add a task, e.g. DBMS unit 3"));
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add to the tray"));
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClicks(title, QStringLiteral("   "));
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(screen->board().plan().blocks().empty());

    title->clear();
    QTest::keyClicks(title, QStringLiteral("  DBMS unit 3 "));
    EXPECT_TRUE(add->isEnabled());
    add->click();
    ASSERT_EQ(screen->board().plan().tray().size(), 1u);
    const PlanBlock added = screen->board().plan().tray().front();
    EXPECT_EQ(added.title, QStringLiteral("DBMS unit 3"));
    EXPECT_EQ(added.minutes, 50);
    EXPECT_EQ(title->text(), QString());
    EXPECT_EQ(stored(added.id)->title, QStringLiteral("DBMS unit 3"));
    EXPECT_EQ(find<QLabel>(*screen->findChild<TrayChip*>(QStringLiteral("trayChip:") + added.id),
                           QStringLiteral("trayChipLabel:") + added.id)->text(),
              QStringLiteral("DBMS unit 3 · 50m"));

    // A chosen length stays for the next block; the keyboard adds too.
    auto* minutes = find<QComboBox>(*screen, QStringLiteral("composerMinutes"));
    minutes->setCurrentIndex(4);
    emit minutes->activated(4);
    QTest::keyClicks(title, QStringLiteral("Graphs"));
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClicks(title, QStringLiteral("Trees"));
    QTest::keyClick(title, Qt::Key_Return);
    const std::vector<PlanBlock> tray = screen->board().plan().tray();
    ASSERT_EQ(tray.size(), 3u);
    EXPECT_EQ(tray[1].minutes, 90);
    EXPECT_EQ(tray[2].minutes, 90);
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("plannedHours"))->text(), QStringLiteral("3 h 50 planned · 3 h minimum"));
}

TEST_F(DayScheduleScreenTest, RemovingAChipTakesTheBlockOutOfThePlan)
{
    const PlanBlock block = seed(QStringLiteral("Graphs"), 30);
    seed(QStringLiteral("Placed"), 30, 660);
    auto screen = open();
    auto* chip = screen->findChild<TrayChip*>(QStringLiteral("trayChip:") + block.id);
    auto* remove = chip->findChild<QToolButton*>(QStringLiteral("removeBlockButton:") + block.id);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove Graphs"));
    remove->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(block.id));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("trayEmptyText"))->text(),
              QStringLiteral("Everything is placed. Drag one back here to unplace it."));
    EXPECT_TRUE(find(*screen, QStringLiteral("trayEmptyText"))->isVisible());
}

TEST_F(DayScheduleScreenTest, TheFooterOffersTheNextBlock)
{
    at(10, 10);
    const PlanBlock ten = seed(QStringLiteral("Graphs L-10"), 30, 600);
    const PlanBlock eleven = seed(QStringLiteral("DBMS unit 3"), 30, 660);
    const PlanBlock waiting = seed(QStringLiteral("Flashcards"), 25);
    {
        auto screen = open();
        EXPECT_EQ(footerText(*screen), QStringLiteral("Start Graphs L-10 · 30 min"));
        EXPECT_TRUE(footerEnabled(*screen));
    }
    // The engine marks a finished block in the stored plan; a new screen reads it.
    DayPlan plan = DayPlan::load(settings(), clock);
    plan.markDone(ten.id);
    {
        auto screen = open();
        EXPECT_EQ(footerText(*screen), QStringLiteral("Start DBMS unit 3 · 30 min"));
    }
    plan.markDone(eleven.id);
    auto screen = open();
    EXPECT_EQ(footerText(*screen), QStringLiteral("Start Flashcards · 25 min"));

    // Pressing it hands the block to setup at once.
    screen->findChild<QPushButton*>(QStringLiteral("startNextButton"))->click();
    ASSERT_TRUE(values.pickedBlock());
    EXPECT_EQ(values.pickedBlock()->id, waiting.id);
    EXPECT_EQ(values.startMode(), StartMode::oneTask);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(DayScheduleScreenTest, ALongTitleIsCutInTheFooter)
{
    seed(QString(200, QLatin1Char('w')), 30);
    auto screen = open();
    auto* button = screen->findChild<QPushButton*>(QStringLiteral("startNextButton"));
    EXPECT_TRUE(button->text().endsWith(QStringLiteral("…"))) << button->text().toStdString();
    EXPECT_LE(button->sizeHint().width(), screen->width());
}

class RefreshTest : public ScheduleWorld {
protected:
    // Opens the screen with a refresh period short enough to wait for.
    void openFast()
    {
        screen = open(std::chrono::milliseconds(5));
        refreshes = std::make_unique<QSignalSpy>(&screen->board(), &ScheduleBoard::planChanged);
    }
    // Sets the clock and lets the screen's own timer refresh it twice.
    bool refreshedAt(int hour, int minute)
    {
        at(hour, minute);
        refreshes->clear();
        return waitUntil([&] { return refreshes->count() >= 2; });
    }
    ScheduleTimeline* line() const { return screen->findChild<ScheduleTimeline*>(QStringLiteral("timeline")); }

    std::unique_ptr<DayScheduleScreen> screen;
    std::unique_ptr<QSignalSpy> refreshes;
};

TEST_F(RefreshTest, ABlockEndingAtTenReturnsToTheTrayAtTheFirstRefreshAfterTen)
{
    at(9, 40);
    const PlanBlock block = seed(QStringLiteral("Half past nine"), 30, 570);
    openFast();
    EXPECT_EQ(screen->findChild<QTimer*>(QStringLiteral("scheduleRefresh"))->interval(), 5);

    ASSERT_TRUE(refreshedAt(9, 59));
    EXPECT_TRUE(screen->board().plan().byId(block.id)->placed());
    EXPECT_EQ(screen->board().firstSlot(), 570);
    EXPECT_EQ(line()->height(), 29 * 44);

    ASSERT_TRUE(refreshedAt(10, 0));
    EXPECT_FALSE(screen->board().plan().byId(block.id)->placed());
    EXPECT_FALSE(stored(block.id)->placed());
    EXPECT_NE(screen->findChild<ScheduleTray*>(QStringLiteral("tray"))->chip(block.id), nullptr);
    EXPECT_EQ(line()->card(block.id), nullptr);
    // The timeline, the time line and the footer follow the clock.
    EXPECT_EQ(screen->board().firstSlot(), 600);
    EXPECT_EQ(line()->height(), 28 * 44);
    EXPECT_EQ(line()->scene().nowMinute, 600);
    EXPECT_EQ(footerText(*screen), QStringLiteral("Start Half past nine · 30 min"));
}

TEST_F(RefreshTest, ABlockEndingAtQuarterPastStaysForItsLastQuarterHourUntilHalfPast)
{
    at(9, 40);
    const PlanBlock block = seed(QStringLiteral("Quarter to ten"), 30, 585);
    openFast();

    ASSERT_TRUE(refreshedAt(10, 0));
    const PlacedCard* card = line()->card(block.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->geometry(), QRect(52, 0, line()->width() - 52, 20));
    ASSERT_TRUE(refreshedAt(10, 29));
    EXPECT_TRUE(screen->board().plan().byId(block.id)->placed());

    ASSERT_TRUE(refreshedAt(10, 30));
    EXPECT_FALSE(screen->board().plan().byId(block.id)->placed());
    EXPECT_EQ(line()->card(block.id), nullptr);
}

TEST_F(RefreshTest, PastMidnightYesterdaysBlocksGoBackToTheTray)
{
    at(23, 40);
    const PlanBlock late = seed(QStringLiteral("Last chapter"), 30, 1410);
    const PlanBlock finished = seed(QStringLiteral("Done today"), 30, 1380, true);
    openFast();
    ASSERT_NE(line()->card(late.id), nullptr);

    clock.set(QDateTime(today.addDays(1), QTime(0, 1)));
    refreshes->clear();
    ASSERT_TRUE(waitUntil([&] { return refreshes->count() >= 2; }));
    EXPECT_EQ(screen->board().plan().day(), QStringLiteral("2026-12-16"));
    EXPECT_EQ(screen->board().firstSlot(), 0);
    EXPECT_EQ(line()->card(late.id), nullptr);
    EXPECT_NE(screen->findChild<ScheduleTray*>(QStringLiteral("tray"))->chip(late.id), nullptr);
    EXPECT_FALSE(screen->board().plan().byId(finished.id));
}

TEST_F(DayScheduleScreenTest, ADragNearTheBottomScrollsTheTimeline)
{
    at(10, 20);
    const PlanBlock block = seed(QStringLiteral("Evening review"), 30);
    auto screen = open();
    auto* scroll = find<QScrollArea>(*screen, QStringLiteral("timelineScroll"));
    auto* line = find(*screen, QStringLiteral("timeline"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    const std::unique_ptr<QMimeData> data = blockMimeData(block.id);
    const int bottom = scroll->viewport()->height() - 5;
    dragEnter(line, QPoint(300, bottom), *data);
    dragMove(line, QPoint(300, bottom), *data);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    dragLeave(line);
}

TEST_F(DayScheduleScreenTest, TheRefreshRunsEveryMinuteByDefault)
{
    auto screen = open();
    auto* timer = screen->findChild<QTimer*>(QStringLiteral("scheduleRefresh"));
    EXPECT_EQ(timer->interval(), 60'000);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(DayScheduleScreenTest, TappingACardAsksBeforeStarting)
{
    at(10, 20);
    const PlanBlock block = seed(QStringLiteral("Graphs L-10"), 45, 660);
    const PlanBlock done = seed(QStringLiteral("Notes"), 30, 600, true);
    auto screen = open();
    auto* line = find<ScheduleTimeline>(*screen, QStringLiteral("timeline"));

    // A finished card is plain: tapping it does nothing.
    QTest::mouseClick(line->card(done.id), Qt::LeftButton);
    EXPECT_EQ(openDialog(), nullptr);

    QTest::mouseClick(line->card(block.id), Qt::LeftButton);
    QDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("startBlockTitle"))->text(), QStringLiteral("Start “Graphs L-10”?"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("startBlockText"))->text(),
              QStringLiteral("45 minutes. Next you say when it’s finished and open what you need."));
    QStringList order;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        order << button->text();
    EXPECT_EQ(order, (QStringList{QStringLiteral("Not yet"), QStringLiteral("Unplace"), QStringLiteral("Start")}));

    press(dialog, "notYetButton");
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(stored(block.id)->start, 660);
    EXPECT_FALSE(values.pickedBlock());

    QTest::mouseClick(line->card(block.id), Qt::LeftButton);
    press(openDialog(), "unplaceButton");
    EXPECT_FALSE(stored(block.id)->placed());
    EXPECT_NE(find<ScheduleTray>(*screen, QStringLiteral("tray"))->chip(block.id), nullptr);
    EXPECT_FALSE(values.pickedBlock());
    EXPECT_FALSE(values.startMode());

    ASSERT_TRUE(dragAndDrop(line, slotPoint(690, 600), block.id));
    QTest::mouseClick(line->card(block.id), Qt::LeftButton);
    press(openDialog(), "startBlockButton");
    ASSERT_TRUE(values.pickedBlock());
    EXPECT_EQ(values.pickedBlock()->id, block.id);
    EXPECT_EQ(values.pickedBlock()->start, 690);
    EXPECT_EQ(values.startMode(), StartMode::oneTask);
}

TEST_F(DayScheduleScreenTest, BackReturnsToTheStartScreenAndThePlanStays)
{
    values.setStartMode(StartMode::daySchedule);
    const PlanBlock block = seed(QStringLiteral("Graphs"), 30, 660);
    {
        auto screen = open();
        auto* back = find<QToolButton>(*screen, QStringLiteral("backButton"));
        EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
        back->click();
        EXPECT_FALSE(values.startMode());
    }
    auto screen = open();
    EXPECT_NE(find<ScheduleTimeline>(*screen, QStringLiteral("timeline"))->card(block.id), nullptr);
}

class DayScheduleScreenPicture : public ScheduleWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(DayScheduleScreenPicture, TrayChipsPlacedCardsAndADropPreview)
{
    const bool dark = GetParam();
    (dark ? AppTheme::dark() : AppTheme::light()).apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    settings().setLastMinutes(50);
    at(10, 20);
    seed(QStringLiteral("Revise SQL joins"), 30, 600, true);
    seed(QStringLiteral("DBMS unit 3"), 60, 660);
    seed(QStringLiteral("Mock test review with a long title that runs out of room"), 45, 750);
    const PlanBlock dragged = seed(QStringLiteral("Graphs L-10"), 90);
    seed(QStringLiteral("Flashcards"), 25);
    seed(QStringLiteral("Lab notes"), 30);
    auto screen = open();
    const std::unique_ptr<QMimeData> data = blockMimeData(dragged.id);
    auto* line = find(*screen, QStringLiteral("timeline"));
    // Far enough from the bottom edge that the timeline does not scroll.
    dragEnter(line, slotPoint(810, 600), *data);
    dragMove(line, slotPoint(810, 600), *data);
    QCoreApplication::processEvents();

    EXPECT_TRUE(matchesScreenshot(screen->grab().toImage(),
                                 dark ? QStringLiteral("day_schedule_dark") : QStringLiteral("day_schedule_light")));
    dragLeave(line);
}

// Where the keyboard is, as the user sees it: on a tray chip, on its remove
// button, on a placed card.
TEST_P(DayScheduleScreenPicture, TheKeyboardsPlaceOnAChipAndACard)
{
    const bool dark = GetParam();
    (dark ? AppTheme::dark() : AppTheme::light()).apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    settings().setLastMinutes(50);
    at(10, 20);
    const PlanBlock placed = seed(QStringLiteral("DBMS unit 3"), 60, 660);
    const PlanBlock waiting = seed(QStringLiteral("Graphs L-10"), 90);
    seed(QStringLiteral("Flashcards"), 25);
    auto screen = open();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    const std::pair<QString, QString> shots[] = {
        {QStringLiteral("trayChip:") + waiting.id, QStringLiteral("day_schedule_chip_focus")},
        {QStringLiteral("removeBlockButton:") + waiting.id, QStringLiteral("day_schedule_chip_remove_focus")},
        {QStringLiteral("placedCard:") + placed.id, QStringLiteral("day_schedule_card_focus")},
    };
    for (const auto& [name, picture] : shots) {
        QWidget* held = find(*screen, name);
        held->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(matchesScreenshot(around(screen->grab().toImage(), *screen, *held), picture + theme));
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, DayScheduleScreenPicture, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "dark" : "light"; });
