#include "data/day_plan.h"

#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"

#include "support/temp_folder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QDateTime onEighth(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 8), QTime(hour, minute));
}

QStringList titlesOf(const std::vector<PlanBlock>& blocks)
{
    QStringList titles;
    for (const PlanBlock& block : blocks)
        titles << block.title;
    return titles;
}

class DayPlanTest : public ::testing::Test {
protected:
    DayPlanTest() { store.open(tmp.file(QStringLiteral("quorvel.db"))); }

    // The setting as another run of the program (or a person) left it.
    void storeText(const QString& json) { settings.setDayPlanJson(json); }
    // Read past the settings cache, from the database itself.
    QString storedText() { return store.getSetting(QStringLiteral("day_plan")).value_or(QString()); }
    DayPlan load() { return DayPlan::load(settings, clock); }

    TempFolder tmp;
    ManualClock clock{onEighth(10, 0)};
    Store store{clock};
    Settings settings{store};
};

TEST_F(DayPlanTest, UnfinishedBlocksOfAnEarlierDayComeBackToTheTrayWithoutASave)
{
    const QString yesterday = QStringLiteral(
        R"({"day":"2026-03-07","blocks":[)"
        R"({"id":"a","title":"Read","minutes":30,"start":null,"done":true},)"
        R"({"id":"b","title":"Write","minutes":45,"start":540,"done":false},)"
        R"({"id":"c","title":"Revise","minutes":60,"start":null,"done":false}]})");
    storeText(yesterday);

    const DayPlan plan = load();
    EXPECT_EQ(plan.day(), QStringLiteral("2026-03-08"));
    EXPECT_EQ(titlesOf(plan.blocks()), (QStringList{QStringLiteral("Write"), QStringLiteral("Revise")}));
    EXPECT_EQ(titlesOf(plan.tray()), titlesOf(plan.blocks()));
    EXPECT_TRUE(plan.scheduled().empty());
    EXPECT_EQ(storedText(), yesterday);
}

TEST_F(DayPlanTest, APlanWithoutADayIsTodaysAndKeepsItsPlaces)
{
    storeText(QStringLiteral(R"({"blocks":[{"id":"b","title":"Write","minutes":45,"start":540,"done":false}]})"));
    const DayPlan plan = load();
    ASSERT_EQ(plan.scheduled().size(), 1u);
    EXPECT_EQ(plan.scheduled().front().start, 540);
    EXPECT_EQ(plan.day(), QStringLiteral("2026-03-08"));
}

TEST_F(DayPlanTest, BlocksAreReadLeniently)
{
    struct Case {
        const char* stored;
        QStringList ids;
        std::vector<int> minutes;
    };
    const Case cases[] = {
        {R"({"day":"2026-03-08","blocks":[)"
         R"({"id":"long","title":"x","minutes":300},{"id":"short","title":"x","minutes":2},)"
         R"({"id":"text","title":"x","minutes":"30"},{"id":"float","title":"x","minutes":30.5},)"
         R"({"title":"no id","minutes":30},{"id":7,"title":"x","minutes":30},{"id":"t","minutes":30},)"
         R"("not a block",{"id":"ok","title":"x","minutes":30,"start":"600","done":"yes"}]})",
         {"long", "short", "ok"},
         {240, 5, 30}},
        {"", {}, {}},
        {"{not json", {}, {}},
        {R"([{"id":"a","title":"x","minutes":30}])", {}, {}},
        {R"({"day":"2026-03-08","blocks":{"id":"a","title":"x","minutes":30}})", {}, {}},
        {R"({"day":"2026-03-08","blocks":null})", {}, {}},
        {R"({"day":"2026-03-08"})", {}, {}},
        // A place beyond the end of the day cannot have been given: back to the tray.
        {R"({"day":"2026-03-08","blocks":[{"id":"late","title":"x","minutes":60,"start":1400},)"
         R"({"id":"early","title":"x","minutes":60,"start":-30}]})",
         {"late", "early"},
         {60, 60}},
    };
    for (const Case& c : cases) {
        storeText(QString::fromUtf8(c.stored));
        const DayPlan plan = load();
        QStringList ids;
        std::vector<int> minutes;
        for (const PlanBlock& block : plan.blocks()) {
            ids << block.id;
            minutes.push_back(block.minutes);
            EXPECT_FALSE(block.placed()) << c.stored;
            EXPECT_FALSE(block.done) << c.stored;
        }
        EXPECT_EQ(ids, c.ids) << c.stored;
        EXPECT_EQ(minutes, c.minutes) << c.stored;
        EXPECT_EQ(plan.day(), QStringLiteral("2026-03-08")) << c.stored;
    }
}

TEST_F(DayPlanTest, ChangesAreSavedAtOnceAsCompactJsonInKeyOrder)
{
    DayPlan plan = load();
    const PlanBlock read = plan.add(QStringLiteral("  Read chapter 3 "), 300);
    const PlanBlock write = plan.add(QStringLiteral("Write"), 1);
    const QString readId = QString::number(clock.nowMs() * 1000, 36);
    EXPECT_EQ(read.id, readId);
    EXPECT_NE(write.id, read.id) << "two blocks added in one millisecond";
    EXPECT_EQ(read.title, QStringLiteral("Read chapter 3"));
    EXPECT_EQ(read.minutes, 240);
    EXPECT_EQ(write.minutes, 5);

    ASSERT_TRUE(plan.place(read, 600, 600));
    EXPECT_EQ(storedText(), QStringLiteral(R"({"day":"2026-03-08","blocks":[)"
                                           R"({"id":"%1","title":"Read chapter 3","minutes":240,"start":600,"done":false},)"
                                           R"({"id":"%2","title":"Write","minutes":5,"start":null,"done":false}]})")
                                .arg(readId, write.id));

    plan.markDone(write.id);
    const DayPlan again = load();
    ASSERT_EQ(again.blocks().size(), 2u);
    EXPECT_EQ(again.byId(read.id)->start, 600);
    EXPECT_TRUE(again.byId(write.id)->done);

    plan.unschedule(read);
    EXPECT_FALSE(load().byId(read.id)->placed());
    plan.remove(read);
    EXPECT_EQ(load().blocks().size(), 1u);
    EXPECT_FALSE(load().byId(read.id));
}

TEST_F(DayPlanTest, OperationsThatChangeNothingDoNotSave)
{
    // Spaced-out text would be rewritten compactly by any save.
    storeText(QStringLiteral(R"({ "day": "2026-03-08", "blocks": [ )"
                             R"({ "id": "a", "title": "Read", "minutes": 60, "start": 600, "done": false }, )"
                             R"({ "id": "b", "title": "Walk", "minutes": 30, "start": null, "done": true } ] })"));
    const QString before = storedText();
    DayPlan plan = load();
    const PlanBlock read = *plan.byId(QStringLiteral("a"));
    const PlanBlock walk = *plan.byId(QStringLiteral("b"));
    PlanBlock stranger;
    stranger.id = QStringLiteral("missing");

    plan.returnMissed(onEighth(10, 59));  // ended at 11:00, not yet
    plan.markDone(QStringLiteral("missing"));
    plan.markDone(QStringLiteral("b"));
    plan.unschedule(walk);
    plan.remove(stranger);
    EXPECT_TRUE(plan.place(read, 600, 0));
    EXPECT_FALSE(plan.place(read, 1400, 0));
    EXPECT_FALSE(plan.place(stranger, 0, 0));
    EXPECT_EQ(storedText(), before);

    plan.returnMissed(onEighth(11, 0));
    EXPECT_NE(storedText(), before);
    EXPECT_FALSE(load().byId(QStringLiteral("a"))->placed());
}

TEST_F(DayPlanTest, FitsKeepsBlocksInsideTheDayAndApart)
{
    DayPlan plan = load();
    const PlanBlock hour = plan.add(QStringLiteral("hour"), 60);
    EXPECT_TRUE(plan.fits(hour, 1380, 0)) << "may end exactly at midnight";
    EXPECT_FALSE(plan.fits(hour, 1381, 0));
    EXPECT_FALSE(plan.fits(hour, 599, 600)) << "before the earliest start allowed";
    EXPECT_TRUE(plan.fits(hour, 600, 600));

    const PlanBlock first = plan.add(QStringLiteral("first"), 30);
    const PlanBlock second = plan.add(QStringLiteral("second"), 30);
    ASSERT_TRUE(plan.place(first, 600, 0));
    EXPECT_TRUE(plan.fits(second, 630, 0)) << "touching ends";
    EXPECT_TRUE(plan.fits(second, 570, 0)) << "touching ends";
    EXPECT_FALSE(plan.fits(second, 629, 0));
    EXPECT_FALSE(plan.fits(second, 571, 0));
    EXPECT_FALSE(plan.place(second, 629, 0));
    EXPECT_FALSE(plan.byId(second.id)->placed());

    // A block may move onto a span that overlaps where it is now.
    EXPECT_TRUE(plan.place(first, 615, 0));
    EXPECT_EQ(plan.byId(first.id)->start, 615);
}

TEST_F(DayPlanTest, ADoneBlockNoLongerHoldsItsSpanOrItsMinutes)
{
    DayPlan plan = load();
    const PlanBlock done = plan.add(QStringLiteral("done"), 60);
    const PlanBlock next = plan.add(QStringLiteral("next"), 60);
    plan.add(QStringLiteral("tray"), 25);
    ASSERT_TRUE(plan.place(done, 600, 0));
    EXPECT_EQ(plan.plannedMinutes(), 145);

    plan.markDone(done.id);
    EXPECT_EQ(plan.plannedMinutes(), 85);
    EXPECT_TRUE(plan.place(next, 600, 0));
    EXPECT_EQ(titlesOf(plan.scheduled()), (QStringList{QStringLiteral("done"), QStringLiteral("next")}));
    EXPECT_EQ(titlesOf(plan.tray()), QStringList{QStringLiteral("tray")});
}

TEST_F(DayPlanTest, NextIsTheFirstBlockNotYetOverThenTheTray)
{
    DayPlan plan = load();
    EXPECT_FALSE(plan.next(onEighth(10, 10)));

    const PlanBlock tray = plan.add(QStringLiteral("tray"), 30);
    const PlanBlock later = plan.add(QStringLiteral("later"), 30);
    const PlanBlock now = plan.add(QStringLiteral("now"), 30);
    const PlanBlock early = plan.add(QStringLiteral("early"), 30);
    ASSERT_TRUE(plan.place(later, 660, 0));
    ASSERT_TRUE(plan.place(now, 600, 0));
    ASSERT_TRUE(plan.place(early, 540, 0));
    plan.markDone(early.id);

    EXPECT_EQ(plan.next(onEighth(9, 0))->id, now.id) << "a finished block is skipped";
    EXPECT_EQ(plan.next(onEighth(10, 10))->id, now.id) << "running now";
    EXPECT_EQ(plan.next(onEighth(10, 30))->id, later.id);
    EXPECT_EQ(plan.next(onEighth(11, 30))->id, tray.id);
}

TEST_F(DayPlanTest, MissedBlocksReturnOnceTheirHalfHourIsOver)
{
    DayPlan plan = load();
    const PlanBlock nine = plan.add(QStringLiteral("9:00-10:00"), 60);
    const PlanBlock halfPast = plan.add(QStringLiteral("9:30-10:00"), 30);
    const PlanBlock quarter = plan.add(QStringLiteral("9:45-10:15"), 30);
    const PlanBlock finished = plan.add(QStringLiteral("finished 8:00"), 30);
    ASSERT_TRUE(plan.place(nine, 540, 0));
    ASSERT_TRUE(plan.place(finished, 480, 0));
    plan.markDone(finished.id);

    plan.returnMissed(onEighth(10, 29));
    EXPECT_EQ(titlesOf(plan.tray()), (QStringList{QStringLiteral("9:00-10:00"), QStringLiteral("9:30-10:00"),
                                                  QStringLiteral("9:45-10:15")}));
    EXPECT_TRUE(load().tray().size() == 3u) << "saved";

    // At 10:20 the current slot began at 10:00.
    ASSERT_TRUE(plan.place(quarter, 585, 0));
    plan.returnMissed(onEighth(10, 20));
    EXPECT_TRUE(plan.byId(quarter.id)->placed());
    plan.unschedule(quarter);
    ASSERT_TRUE(plan.place(halfPast, 570, 0));
    plan.returnMissed(onEighth(10, 20));
    EXPECT_FALSE(plan.byId(halfPast.id)->placed());
    EXPECT_TRUE(plan.byId(finished.id)->placed()) << "finished blocks stay on the timeline";
}

TEST(DayPlanTime, SlotsAndDayKeys)
{
    EXPECT_EQ(firstSlot(onEighth(10, 29)), 600);
    EXPECT_EQ(firstSlot(onEighth(10, 30)), 630);
    EXPECT_EQ(firstSlot(onEighth(0, 0)), 0);
    EXPECT_EQ(firstSlot(onEighth(23, 59)), 1410);
    EXPECT_EQ(dayKey(QDateTime(QDate(2026, 3, 7), QTime(23, 59))), QStringLiteral("2026-03-07"));
}

}  // namespace
