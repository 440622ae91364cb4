#include "features/setup/anchor_card.h"

#include "data/settings.h"
#include "services/session/focus_session.h"
#include "support/find_child.h"
#include "support/screen_world.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AnchorCardTest : public ::testing::Test {
protected:
    // A finished session of `minutes` earlier today.
    void studied(int minutes)
    {
        world.clock.advanceSecs(-minutes * 60);
        const qint64 id = world.store.startSession(QStringLiteral("graphs"), QStringLiteral("[]"), minutes, QString());
        world.clock.advanceSecs(minutes * 60);
        world.store.endSession(id, world.clock.now(), 0, true, 0, 0);
    }

    AnchorCard& card()
    {
        if (!_card)
            _card = std::make_unique<AnchorCard>(world.services.focusSession(), world.services.settings());
        return *_card;
    }
    QString anchorText() { return findChildNamed<QLabel>(card(), "anchorValue")->text(); }
    void press(const char* name, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(findChildNamed<QPushButton>(card(), name), Qt::LeftButton);
    }

    ScreenWorld world;

private:
    std::unique_ptr<AnchorCard> _card;
};

TEST_F(AnchorCardTest, HalfHourStepsStopAtThirtyMinutesAndTwelveHours)
{
    EXPECT_EQ(anchorText(), QStringLiteral("3 h"));
    EXPECT_EQ(findChildNamed<QPushButton>(card(), "anchorLess")->toolTip(), QStringLiteral("Half an hour less"));
    EXPECT_EQ(findChildNamed<QPushButton>(card(), "anchorMore")->toolTip(), QStringLiteral("Half an hour more"));
    press("anchorLess", 1);
    EXPECT_EQ(anchorText(), QStringLiteral("2 h 30"));
    EXPECT_EQ(world.store.getSetting(QStringLiteral("anchor_minutes")), QStringLiteral("150"));
    press("anchorLess", 4);
    EXPECT_EQ(anchorText(), QStringLiteral("30 min"));
    EXPECT_FALSE(findChildNamed<QPushButton>(card(), "anchorLess")->isEnabled());
    EXPECT_TRUE(findChildNamed<QPushButton>(card(), "anchorMore")->isEnabled());
    press("anchorLess", 1);  // disabled: stays at 30
    EXPECT_EQ(world.store.getSetting(QStringLiteral("anchor_minutes")), QStringLiteral("30"));

    press("anchorMore", 23);
    EXPECT_EQ(anchorText(), QStringLiteral("12 h"));
    EXPECT_EQ(world.store.getSetting(QStringLiteral("anchor_minutes")), QStringLiteral("720"));
    EXPECT_FALSE(findChildNamed<QPushButton>(card(), "anchorMore")->isEnabled());
    EXPECT_TRUE(findChildNamed<QPushButton>(card(), "anchorLess")->isEnabled());
}

TEST_F(AnchorCardTest, TodaysSessionsFillTheBarAndSayWhetherTheDayIsSigned)
{
    studied(90);
    EXPECT_EQ(findChildNamed<QLabel>(card(), "anchorDoneLine")->text(),
              QStringLiteral("1 h 30 done. Hit the anchor and Nubbo signs you a certificate."));
    auto* bar = findChildNamed<QProgressBar>(card(), "anchorProgress");
    EXPECT_EQ(bar->value(), bar->maximum() / 2);
    EXPECT_EQ(bar->maximumHeight(), 5);
    EXPECT_EQ(findChildNamed<QLabel>(card(), "anchorSeal")->accessibleName(), QStringLiteral("Not met yet"));

    press("anchorLess", 3);  // 1 h 30: met exactly
    EXPECT_EQ(findChildNamed<QLabel>(card(), "anchorDoneLine")->text(),
              QStringLiteral("1 h 30 done. Nubbo has signed today off."));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(findChildNamed<QLabel>(card(), "anchorSeal")->accessibleName(), QStringLiteral("Met"));
    press("anchorLess", 2);  // 30 min: over, the bar stays full
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(AnchorCardTest, NothingDoneYetReadsZeroMinutes)
{
    EXPECT_EQ(findChildNamed<QLabel>(card(), "anchorDoneLine")->text(),
              QStringLiteral("0 min done. Hit the anchor and Nubbo signs you a certificate."));
    EXPECT_EQ(findChildNamed<QProgressBar>(card(), "anchorProgress")->value(), 0);
}

// A settings table edited by hand reads as the card would have written it.
TEST(AnchorCardStored, AnOutOfRangeOrUnreadableAnchorReadsClampedOrTheDefault)
{
    for (auto [stored, shown] : {std::pair{"0", "30 min"}, std::pair{"100000", "12 h"}, std::pair{"abc", "3 h"}}) {
        ScreenWorld world;
        world.store.setSetting(QStringLiteral("anchor_minutes"), QString::fromLatin1(stored));
        AnchorCard card(world.services.focusSession(), world.services.settings());
        EXPECT_EQ(findChildNamed<QLabel>(card, "anchorValue")->text(), QString::fromUtf8(shown)) << stored;
    }
}

} // namespace
