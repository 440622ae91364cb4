#include "features/session/session_screen.h"

#include "data/settings.h"
#include "features/session/pass_bar.h"
#include "features/session/session_stat.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/thin_bar.h"
#include "features/widgets/work_item_list.h"
#include "features/widgets/work_item_tile.h"
#include "services/session/focus_session.h"
#include "support/screens_world.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString reason = QStringLiteral("the reaction mechanisms thread explains the exam questions well");

class SessionScreenTest : public testing::Test {
protected:
    std::unique_ptr<SessionScreen> makeScreen()
    {
        return std::make_unique<SessionScreen>(
            world.context(), SessionScreen::Actions{.onObjectives = [this] { ++objectives; },
                                                    .onPause = [this] { ++pauses; },
                                                    .onBackToWork = [this] { ++backToWork; }});
    }

    QString timeLeft(SessionScreen& screen) { return findChildNamed<QLabel>(screen, "timeLeft")->text(); }

    ScreensWorld world;
    int objectives = 0;
    int pauses = 0;
    int backToWork = 0;
};

TEST_F(SessionScreenTest, TheClockCountsDownAndTheBarFills)
{
    world.lockIn(50);
    auto screen = makeScreen();
    EXPECT_EQ(timeLeft(*screen), QStringLiteral("50:00"));
    EXPECT_EQ(findChildNamed<SessionStat>(*screen, "unlocksStat")->value(), QStringLiteral("2 of 2"));

    world.passSeconds(61);
    EXPECT_EQ(timeLeft(*screen), QStringLiteral("48:59"));
    EXPECT_NEAR(findChildNamed<ThinBar>(*screen, "sessionProgress")->value(), 61.0 / 3000.0, 1e-3);
}

TEST_F(SessionScreenTest, PausedItShowsTheReasonAndOffersToResume)
{
    world.lockIn(50);
    auto screen = makeScreen();
    auto* pausedLine = findChildNamed<ElidedLabel>(*screen, "pausedLine");
    auto* pause = findChildNamed<QPushButton>(*screen, "pause");
    EXPECT_TRUE(pausedLine->isHidden());
    EXPECT_EQ(pause->text(), QStringLiteral("Pause (Ctrl+P)"));

    world.session().pause(QStringLiteral("The doorbell rang"));
    EXPECT_FALSE(pausedLine->isHidden());
    EXPECT_EQ(pausedLine->text(), QStringLiteral("Paused · The doorbell rang"));
    EXPECT_EQ(pause->text(), QStringLiteral("Resume (Ctrl+P)"));

    world.session().resumeTimer();
    EXPECT_TRUE(pausedLine->isHidden());
    EXPECT_EQ(pause->text(), QStringLiteral("Pause (Ctrl+P)"));
}

TEST_F(SessionScreenTest, TheWebcamStatOnlyWhileTheWebcamSettingIsOn)
{
    Settings& settings = world.context().services.settings();
    settings.setCameraEnabled(false);
    world.lockIn(50);
    auto screen = makeScreen();
    EXPECT_TRUE(findChildNamed(*screen, "webcamStat")->isHidden());

    settings.setCameraEnabled(true);
    world.passSeconds(1);
    EXPECT_FALSE(findChildNamed(*screen, "webcamStat")->isHidden());
}

TEST_F(SessionScreenTest, ThePassBarShowsThePassWithTheLeastTimeLeftAndGoesWhenNoneRuns)
{
    world.lockIn(50);
    auto screen = makeScreen();
    auto* passBar = findChildNamed<PassBar>(*screen, "passBar");
    EXPECT_TRUE(passBar->isHidden());

    world.grantPassOn(7, QStringLiteral("https://www.reddit.com/r/chemistry/"), QStringLiteral("r/chemistry"));
    EXPECT_FALSE(passBar->isHidden());
    EXPECT_EQ(passBar->text(), QStringLiteral("reddit.com — 10:00 left on the unlock"));
    EXPECT_EQ(findChildNamed<SessionStat>(*screen, "unlocksStat")->value(), QStringLiteral("1 of 2"));

    world.passSeconds(60);
    world.grantPassOn(8, QStringLiteral("https://www.twitch.tv/chemlive"), QStringLiteral("Chem live"));
    EXPECT_EQ(findChildNamed<SessionStat>(*screen, "unlocksStat")->value(), QStringLiteral("0 of 2"));
    EXPECT_EQ(passBar->text(), QStringLiteral("reddit.com — 09:00 left on the unlock"));
    EXPECT_NEAR(passBar->share(), 0.9, 1e-9);

    world.passSeconds(9 * 60);
    EXPECT_EQ(passBar->text(), QStringLiteral("twitch.tv — 01:00 left on the unlock"));

    world.passSeconds(60);
    EXPECT_TRUE(passBar->isHidden());
}

TEST_F(SessionScreenTest, TheAllowedListIsGroupedWithTheReasonsAndNoRemoveButtons)
{
    world.beginSession(50);
    world.showTabs({{1, QStringLiteral("https://www.youtube.com/watch?v=Alk3n3sXYZ1"),
                     QStringLiteral("Organic chemistry: alkenes explained")},
                    {2, QStringLiteral("https://en.wikipedia.org/wiki/Alkene"), QStringLiteral("Alkene - Wikipedia")},
                    {3, QStringLiteral("https://www.reddit.com/r/chemistry/"), QStringLiteral("r/chemistry")}});
    world.guardLooks();
    ASSERT_EQ(world.guard().notOnListItems().size(), 1);
    ASSERT_TRUE(world.guard().justify(world.guard().notOnListItems().front(), reason));
    world.session().lockIn();

    auto screen = makeScreen();
    const auto& tiles = findChildNamed<WorkItemList>(*screen, "allowedList")->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0]->item().id(), QStringLiteral("site:en.wikipedia.org"));
    EXPECT_EQ(tiles[1]->item().id(), QStringLiteral("site:reddit.com"));
    EXPECT_EQ(tiles[1]->subtitle(), reason);
    EXPECT_EQ(tiles[2]->item().kind(), ItemKind::video);
    for (const WorkItemTile* tile : tiles)
        EXPECT_EQ(tile->removeButton(), nullptr);

    // Every second the session notifies; the tiles stay the same widgets.
    const int made = findChildNamed<WorkItemList>(*screen, "allowedList")->tilesMade();
    world.passSeconds(30);
    EXPECT_EQ(findChildNamed<WorkItemList>(*screen, "allowedList")->tilesMade(), made);
}

TEST_F(SessionScreenTest, TheControlsRunTheirActions)
{
    world.lockIn(50);
    auto screen = makeScreen();
    findChildNamed<QPushButton>(*screen, "finishLine")->click();
    findChildNamed<QPushButton>(*screen, "pause")->click();
    findChildNamed<QPushButton>(*screen, "backToWork")->click();
    EXPECT_EQ(objectives, 1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(backToWork, 1);
    EXPECT_EQ(findChildNamed<QPushButton>(*screen, "finishLine")->text(), QStringLiteral("Finish line (Ctrl+O)"));

    // Leaving early goes through the quit gate; saying nothing there stays.
    findChildNamed<QPushButton>(*screen, "endSessionEarly")->click();
    EXPECT_EQ(world.session().phase(), FocusPhase::locked);
}

} // namespace
