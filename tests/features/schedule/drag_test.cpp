#include "schedule_world.h"

#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_timeline.h"
#include "features/schedule/schedule_tray.h"
#include "features/schedule/tray_chip.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The colour a pixel of the page gets under the drop preview's tint.
QColor tinted(const QColor& tint, double alpha = 0.18)
{
    const QColor page = AppTheme::current().colors().pageBackground;
    const auto mix = [alpha](int under, int over) { return int(std::lround(under + (over - under) * alpha)); };
    return QColor(mix(page.red(), tint.red()), mix(page.green(), tint.green()), mix(page.blue(), tint.blue()));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

class DragTest : public ScheduleWorld {
protected:
    // A pixel inside the preview's box at the slot of `minute`, away from its rounded corners.
    QColor previewPixel(QWidget* line, int minute)
    {
        QImage image(line->size(), QImage::Format_ARGB32);
        image.fill(AppTheme::current().colors().pageBackground);
        line->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(line->width() - 20, int(timeline::yOf(minute, 600)) + 10);
    }
};

TEST_F(DragTest, AnHourOverTenWithABlockAtHalfPastIsRefusedAndFitsAtEleven)
{
    at(10, 20);
    const PlanBlock hour = seed(QStringLiteral("Graphs L-10"), 60);
    const PlanBlock half = seed(QStringLiteral("Revise notes"), 30, 630);
    const QString before = settings().dayPlanJson();
    auto screen = open();
    auto* line = find(*screen, QStringLiteral("timeline"));
    ScheduleBoard& board = screen->board();
    const std::unique_ptr<QMimeData> data = blockMimeData(hour.id);
    const ThemeColors& colors = AppTheme::current().colors();

    // Over 10:00 it would run into 10:30: the error tint, and the slot refuses it.
    dragEnter(line, slotPoint(600, 600), *data);
    EXPECT_FALSE(dragMove(line, slotPoint(600, 600), *data));
    EXPECT_EQ(board.hoverMinute(), 600);
    EXPECT_FALSE(board.hoverFits());
    EXPECT_EQ(board.draggedBlock()->id, hour.id);
    EXPECT_TRUE(near(previewPixel(line, 600), tinted(colors.error))) << previewPixel(line, 600).name().toStdString();
    // Released there anyway: nothing changes, nothing is written.
    EXPECT_FALSE(drop(line, slotPoint(600, 600), *data));
    EXPECT_FALSE(screen->board().plan().byId(hour.id)->placed());
    EXPECT_EQ(settings().dayPlanJson(), before);
    EXPECT_FALSE(board.hoverMinute());

    // Over 11:00 it fits: the primary tint, and the drop places it there.
    dragEnter(line, slotPoint(600, 600), *data);
    EXPECT_TRUE(dragMove(line, slotPoint(660, 600), *data));
    EXPECT_EQ(board.hoverMinute(), 660);
    EXPECT_TRUE(board.hoverFits());
    EXPECT_TRUE(near(previewPixel(line, 660), tinted(colors.primary))) << previewPixel(line, 660).name().toStdString();
    // Wherever on the slot the pointer is, the block starts at the slot's start.
    EXPECT_TRUE(drop(line, slotPoint(660, 600) + QPoint(0, 19), *data));
    EXPECT_EQ(stored(hour.id)->start, 660);
    EXPECT_FALSE(board.hoverMinute());
    EXPECT_FALSE(board.draggedBlock());
    EXPECT_EQ(find<ScheduleTray>(*screen, QStringLiteral("tray"))->chip(hour.id), nullptr);
    ASSERT_NE(qobject_cast<ScheduleTimeline*>(line)->card(hour.id), nullptr);
}

TEST_F(DragTest, LeavingASlotClearsItsPreviewOnly)
{
    at(10, 20);
    const PlanBlock block = seed(QStringLiteral("Graphs"), 30);
    auto screen = open();
    auto* line = find(*screen, QStringLiteral("timeline"));
    const std::unique_ptr<QMimeData> data = blockMimeData(block.id);

    dragEnter(line, slotPoint(600, 600), *data);
    dragMove(line, slotPoint(690, 600), *data);
    EXPECT_EQ(screen->board().hoverMinute(), 690);
    screen->board().leave(600);  // a stale leave of a slot no longer hovered
    EXPECT_EQ(screen->board().hoverMinute(), 690);
    dragLeave(line);
    EXPECT_FALSE(screen->board().hoverMinute());
}

TEST_F(DragTest, APlacedBlockMovesOntoItsOwnSpanLessHalfAnHour)
{
    at(10, 20);
    const PlanBlock hour = seed(QStringLiteral("Graphs L-10"), 60, 660);
    const PlanBlock later = seed(QStringLiteral("Flashcards"), 30, 720);
    auto screen = open();
    auto* line = find(*screen, QStringLiteral("timeline"));

    EXPECT_TRUE(dragAndDrop(line, slotPoint(630, 600), hour.id));
    EXPECT_EQ(stored(hour.id)->start, 630);
    // Its neighbour's span still counts.
    EXPECT_FALSE(dragAndDrop(line, slotPoint(690, 600), hour.id));
    EXPECT_EQ(stored(hour.id)->start, 630);
    EXPECT_EQ(stored(later.id)->start, 720);
}

TEST_F(DragTest, ThePastHalfHourAndForeignDragsAreRefused)
{
    at(10, 20);
    const PlanBlock block = seed(QStringLiteral("Graphs"), 30);
    auto screen = open();
    auto* line = find(*screen, QStringLiteral("timeline"));
    auto* tray = find(*screen, QStringLiteral("tray"));

    QMimeData text;
    text.setText(block.id);
    EXPECT_FALSE(dragEnter(line, slotPoint(600, 600), text));
    EXPECT_FALSE(drop(line, slotPoint(600, 600), text));
    EXPECT_FALSE(dragEnter(tray, QPoint(20, 20), text));
    // An id the plan does not hold is no block.
    EXPECT_FALSE(dragAndDrop(line, slotPoint(600, 600), QStringLiteral("nosuchblock")));
    EXPECT_FALSE(stored(block.id)->placed());
}

TEST_F(DragTest, APlacedBlockDroppedOnTheTrayIsUnplaced)
{
    at(10, 20);
    const PlanBlock placed = seed(QStringLiteral("Graphs"), 30, 660);
    const PlanBlock waiting = seed(QStringLiteral("Notes"), 25);
    auto screen = open();
    auto* tray = find<ScheduleTray>(*screen, QStringLiteral("tray"));

    // A block already in the tray is not taken: no tint.
    const std::unique_ptr<QMimeData> waitingData = blockMimeData(waiting.id);
    EXPECT_FALSE(dragEnter(tray, QPoint(20, 20), *waitingData));
    EXPECT_FALSE(tray->tinted());

    const std::unique_ptr<QMimeData> data = blockMimeData(placed.id);
    EXPECT_TRUE(dragEnter(tray, QPoint(20, 20), *data));
    EXPECT_TRUE(tray->tinted());
    QImage picture(tray->size(), QImage::Format_ARGB32);
    picture.fill(AppTheme::current().colors().pageBackground);
    tray->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor inside = picture.pixelColor(tray->width() / 2, tray->height() - 4);
    EXPECT_TRUE(near(inside, tinted(AppTheme::current().colors().primary, 0.08))) << inside.name().toStdString();
    dragLeave(tray);
    EXPECT_FALSE(tray->tinted());

    EXPECT_TRUE(dragAndDrop(tray, QPoint(20, 20), placed.id));
    EXPECT_FALSE(tray->tinted());
    EXPECT_FALSE(stored(placed.id)->placed());
    EXPECT_NE(tray->chip(placed.id), nullptr);
    EXPECT_EQ(find<ScheduleTimeline>(*screen, QStringLiteral("timeline"))->card(placed.id), nullptr);
}

TEST_F(DragTest, PressingAndMovingStartsADragOnlyOnCardsNotDone)
{
    at(10, 20);
    const PlanBlock open_ = seed(QStringLiteral("Graphs"), 30, 660);
    const PlanBlock done = seed(QStringLiteral("Notes"), 30, 600, true);
    const PlanBlock waiting = seed(QStringLiteral("Flashcards"), 25);
    auto screen = open();
    auto* line = find<ScheduleTimeline>(*screen, QStringLiteral("timeline"));
    QSignalSpy drags(&screen->board(), &ScheduleBoard::hoverChanged);

    const auto pressAndPull = [](QWidget* widget) {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
        QMouseEvent pull(QEvent::MouseMove, QPointF(60, 12), widget->mapToGlobal(QPointF(60, 12)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &pull);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    };
    // A finished card takes no input at all.
    PlacedCard* doneCard = line->card(done.id);
    ASSERT_NE(doneCard, nullptr);
    EXPECT_FALSE(doneCard->isEnabled());
    pressAndPull(doneCard);
    EXPECT_EQ(drags.count(), 0);

    pressAndPull(line->card(open_.id));
    EXPECT_GE(drags.count(), 1);
    drags.clear();
    pressAndPull(screen->findChild<TrayChip*>(QStringLiteral("trayChip:") + waiting.id));
    EXPECT_GE(drags.count(), 1);
    // Wherever the drag ended, no preview is left behind.
    EXPECT_FALSE(screen->board().hoverMinute());
    EXPECT_FALSE(screen->board().draggedBlock());
}
