#include "schedule_world.h"

#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_timeline.h"
#include "features/schedule/timeline_painter.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

constexpr int paintedWidth = 400;

QImage paint(const TimelineScene& scene)
{
    QImage image(paintedWidth, int(timeline::height(scene.firstSlot)), QImage::Format_ARGB32);
    image.fill(AppTheme::current().colors().pageBackground);
    QPainter painter(&image);
    paintTimeline(painter, scene, paintedWidth, AppTheme::current().colors());
    return image;
}

// Rows, right of every card and label, painted in the error colour.
std::vector<int> nowLineRows(const QImage& image)
{
    std::vector<int> rows;
    const QRgb error = AppTheme::current().colors().error.rgb();
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(paintedWidth - 3, y) == error && image.pixel(int(timeline::nowLineX) + 1, y) == error)
            rows.push_back(y);
    return rows;
}

} // namespace

using TimelineTest = ScheduleWorld;

TEST_F(TimelineTest, SlotsAndTheTimeLineFollowTheClock)
{
    struct Case {
        QTime now;
        int firstSlot;
        int slotTotal;
        double lineY;
        const char* topLabel;
    };
    for (const Case& c : {Case{QTime(10, 20), 600, 28, 29.33, "10:00"}, Case{QTime(23, 45), 1410, 1, 22.0, "23:30"},
                          Case{QTime(0, 0), 0, 48, 0.0, "00:00"}, Case{QTime(10, 30), 630, 27, 0.0, "10:30"}}) {
        SCOPED_TRACE(c.now.toString().toStdString());
        clock.set(QDateTime(today, c.now));
        auto screen = open();
        auto* line = find<ScheduleTimeline>(*screen, QStringLiteral("timeline"));
        const TimelineScene scene = line->scene();
        EXPECT_EQ(scene.firstSlot, c.firstSlot);
        EXPECT_EQ(timeline::slotCount(scene.firstSlot), c.slotTotal);
        EXPECT_EQ(line->height(), c.slotTotal * 44);
        EXPECT_EQ(timeline::clockOfMinute(scene.firstSlot), QString::fromLatin1(c.topLabel));
        EXPECT_NEAR(timeline::yOf(scene.nowMinute, scene.firstSlot), c.lineY, 0.01);

        // The painted line is 2 high where the arithmetic puts it.
        const std::vector<int> rows = nowLineRows(paint(scene));
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR(rows.front(), c.lineY, 1.0);
        EXPECT_LE(rows.size(), 3u);
    }
}

TEST_F(TimelineTest, ClockTextOfAMinute)
{
    for (auto [minute, text] : {std::pair{0, "00:00"}, {570, "09:30"}, {1439, "23:59"}, {1440, "00:00"}, {61, "01:01"}})
        EXPECT_EQ(timeline::clockOfMinute(minute), QString::fromLatin1(text)) << minute;
}

TEST_F(TimelineTest, AtQuarterToMidnightOnlyAHalfHourBlockFits)
{
    at(23, 45);
    const PlanBlock halfHour = seed(QStringLiteral("Flashcards"), 30);
    const PlanBlock longer = seed(QStringLiteral("Essay outline"), 45);
    auto screen = open();
    auto* line = find(*screen, QStringLiteral("timeline"));

    EXPECT_FALSE(dragAndDrop(line, slotPoint(1410, 1410), longer.id));
    EXPECT_FALSE(stored(longer.id)->placed());
    EXPECT_TRUE(dragAndDrop(line, slotPoint(1410, 1410), halfHour.id));
    EXPECT_EQ(stored(halfHour.id)->start, 1410);
}

TEST_F(TimelineTest, CardsAreCutAtTheTopSlotAndNeverThinnerThanEighteen)
{
    at(10, 20);
    const PlanBlock early = seed(QStringLiteral("Started at quarter to"), 30, 585);
    const PlanBlock brief = seed(QStringLiteral("Five minutes"), 5, 660);
    const PlanBlock hour = seed(QStringLiteral("A full hour"), 60, 720);
    const PlanBlock gone = seed(QStringLiteral("Ended at half past nine"), 30, 540, true);
    auto screen = open();
    auto* line = find<ScheduleTimeline>(*screen, QStringLiteral("timeline"));
    const qreal width = line->width();

    EXPECT_EQ(*timeline::cardRect(early, 600, width), QRectF(52, 0, width - 52, 20));
    EXPECT_EQ(*timeline::cardRect(brief, 600, width), QRectF(52, 88, width - 52, 18));
    EXPECT_EQ(*timeline::cardRect(hour, 600, width), QRectF(52, 176, width - 52, 86));
    EXPECT_FALSE(timeline::cardRect(gone, 600, width));

    // The cards' hit areas sit where they are painted.
    const PlacedCard* hourCard = line->card(hour.id);
    ASSERT_NE(hourCard, nullptr);
    EXPECT_EQ(hourCard->geometry(), timeline::cardRect(hour, 600, width)->toAlignedRect());
    EXPECT_EQ(line->card(gone.id), nullptr);
}
