#include "features/ready/ready_screen.h"

#include "features/widgets/work_item_list.h"
#include "features/widgets/work_item_tile.h"
#include "services/session/focus_session.h"
#include "support/screens_world.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

// The ready screen with tabs from a real add-on client; its windows side is
// on the real desktop (ready_screen_desktop_test).
namespace {

const ScreensWorld::Tab wiki{1, QStringLiteral("https://en.wikipedia.org/wiki/Alkene"), QStringLiteral("Alkene")};

TEST(ReadyScreen, ShowsThePlannedLengthAndBackCancelsTheSession)
{
    ScreensWorld world;
    world.beginSession(35);
    ReadyScreen screen(world.context());
    EXPECT_EQ(findChildNamed<QLabel>(screen, "plannedMinutes")->text(), QStringLiteral("35 min"));
    EXPECT_TRUE(findChildNamed(screen, "nothingOpenYet")->isVisibleTo(&screen));
    EXPECT_FALSE(findChildNamed(screen, "notOnListBox")->isVisibleTo(&screen));

    findChildNamed<QPushButton>(screen, "back")->click();
    EXPECT_EQ(world.session().phase(), FocusPhase::setup);
}

// A lock-in that nothing could keep says why above the button, and the
// screen stays; once it can be kept, the reason goes with the screen.
TEST(ReadyScreen, ALockInThatCouldNotBeKeptSaysWhyAndStays)
{
    ScreensWorld world;
    world.beginSession(50);
    ReadyScreen screen(world.context());
    auto* refused = findChildNamed<QLabel>(screen, "cannotLockIn");
    EXPECT_FALSE(refused->isVisibleTo(&screen));
    const QString why = QStringLiteral("Quorvel cannot lock in: it cannot make its guardian's socket in /run/user/1000.");
    world.session().setLockInCheck([why] { return why; });
    findChildNamed<QPushButton>(screen, "lockIn")->click();
    EXPECT_EQ(world.session().phase(), FocusPhase::gettingReady);
    EXPECT_TRUE(refused->isVisibleTo(&screen));
    EXPECT_EQ(refused->text(), why);
    EXPECT_EQ(refused->accessibleName(), why);
    world.session().setLockInCheck({});
}

TEST(ReadyScreen, TheKeyboardStartsOnLockItIn)
{
    ScreensWorld world;
    world.beginSession(35);
    ReadyScreen screen(world.context());
    // What the root gives the keyboard to as the screen comes up.
    EXPECT_EQ(screen.focusWidget(), findChildNamed<QPushButton>(screen, "lockIn"));
}

TEST(ReadyScreen, ATabTakenOffTheListStaysOffWhileItIsReportedAgain)
{
    ScreensWorld world;
    world.beginSession(50);
    ReadyScreen screen(world.context());
    world.showTabs({wiki});
    world.guardLooks();
    const auto& tiles = screen.allowedList()->tiles();
    ASSERT_EQ(tiles.size(), 1u);

    tiles.front()->removeButton()->click();
    EXPECT_TRUE(screen.allowedList()->tiles().empty());
    EXPECT_TRUE(findChildNamed(screen, "nothingOpenYet")->isVisibleTo(&screen));

    world.showTabs({wiki, {2, wiki.url, wiki.title}});
    world.guardLooks();
    EXPECT_TRUE(screen.allowedList()->tiles().empty());
}

TEST(ReadyScreen, TheBoxOfWhatIsNotGoingOnTheListScrollsBeyondItsHeight)
{
    ScreensWorld world;
    world.beginSession(50);
    ReadyScreen screen(world.context());
    std::vector<ScreensWorld::Tab> distractions;
    const QStringList hosts = {QStringLiteral("reddit.com"), QStringLiteral("twitch.tv"), QStringLiteral("netflix.com"),
                               QStringLiteral("instagram.com"), QStringLiteral("tiktok.com"), QStringLiteral("x.com")};
    for (qsizetype i = 0; i < hosts.size(); ++i)
        distractions.push_back({10 + i, QStringLiteral("https://www.") + hosts[i] + QStringLiteral("/"), hosts[i]});
    world.showTabs(distractions);
    world.guardLooks();
    ASSERT_EQ(world.guard().notOnListItems().size(), hosts.size());

    EXPECT_TRUE(findChildNamed(screen, "notOnListBox")->isVisibleTo(&screen));
    EXPECT_EQ(screen.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notOnListRow:"))).size(), hosts.size());
    EXPECT_EQ(findChildNamed<QScrollArea>(screen, "notOnList")->maximumHeight(), 110);
    // Holding back is not taking off: nothing of it is on the list.
    EXPECT_TRUE(screen.allowedList()->tiles().empty());
}

} // namespace
