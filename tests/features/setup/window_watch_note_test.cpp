// The setup screen's word on GNOME's window watch: what it says in each state,
// and what pressing "Set up window watching" leads to.
#include "features/setup/setup_screen.h"
#include "services/monitor/window_tracker.h"

#include "support/find_child.h"
#include "support/screen_world.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowWatchNote : public ::testing::Test {
protected:
    SetupScreen& open(std::optional<GnomeWatchState> state)
    {
        SetupOutside outside{
            .begin = [](const std::optional<QString>&, int, const QStringList&, const QString&, const QString&) {},
            .addonGuide = QUrl(QStringLiteral("https://quorvel.test/#add-on")),
            .addon = {.findFolder = [] { return std::optional<QString>(); }, .open = [](const QUrl&) {}},
            .unwatchedWindows = state.value_or(GnomeWatchState::ready) == GnomeWatchState::ready
                                    ? QString()
                                    : unwatchedWindowsTextFor(QStringLiteral("GNOME")),
            .windowWatch = state,
            .setUpWindowWatch = [this](std::function<void(GnomeWatchSetUp)> done) { pending.push_back(std::move(done)); }};
        screen = std::make_unique<SetupScreen>(world.context, std::move(outside));
        screen->resize(560, 720);
        screen->show();
        return *screen;
    }
    QString text() const { return findChildNamed<QLabel>(*screen, "windowWatchText")->text(); }
    QPushButton* button() const { return findChildNamed<QPushButton>(*screen, "setUpWindowWatch"); }
    QWidget* note() const { return screen->findChild<QWidget*>(QStringLiteral("unwatchedWindows")); }

    ScreenWorld world;
    std::unique_ptr<SetupScreen> screen;
    std::vector<std::function<void(GnomeWatchSetUp)>> pending;
};

TEST_F(WindowWatchNote, SaysWhatIsMissingAndOffersOneAction)
{
    const struct {
        GnomeWatchState state;
        const char* says;
        bool offered;
    } cases[] = {
        {GnomeWatchState::missing, "small GNOME Shell extension", true},
        {GnomeWatchState::disabled, "switched off", true},
        {GnomeWatchState::outdated, "out of date", true},
        {GnomeWatchState::awaitingLogin, "log out and back in once", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        open(c.state);
        EXPECT_TRUE(text().contains(QLatin1String(c.says))) << text().toStdString();
        EXPECT_EQ(button()->isVisible(), c.offered);
        // The Wayland message stays until the shell runs the extension.
        EXPECT_TRUE(findChildNamed<QLabel>(*screen, "unwatchedWindowsText")->isVisible());
    }
}

TEST_F(WindowWatchNote, SaysNothingWhereTheWatchRunsOrThereIsNoGnome)
{
    for (const std::optional<GnomeWatchState> state : {std::optional(GnomeWatchState::ready), std::optional<GnomeWatchState>()}) {
        open(state);
        EXPECT_EQ(note(), nullptr);
    }
}

TEST_F(WindowWatchNote, PressingTheActionSetsItUpOnceAndSaysWhatComesNext)
{
    open(GnomeWatchState::missing);
    QTest::mouseClick(button(), Qt::LeftButton);
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_EQ(pending.size(), 1u) << "a second press while the first is under way does nothing";

    pending.front()({std::nullopt, QStringLiteral("cannot write \"/home/x/metadata.json\"")});
    EXPECT_EQ(text(), QStringLiteral("Window watching could not be set up: cannot write \"/home/x/metadata.json\"."));
    EXPECT_TRUE(button()->isEnabled()) << "the user can try again";

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_EQ(pending.size(), 2u);
    pending.back()({GnomeWatchState::awaitingLogin, {}});
    EXPECT_TRUE(text().contains(QStringLiteral("log out and back in once"))) << text().toStdString();
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(WindowWatchNote, AWatchSwitchedOnAtOnceLeavesNothingToSay)
{
    open(GnomeWatchState::disabled);
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_EQ(pending.size(), 1u);
    pending.front()({GnomeWatchState::ready, {}});
    EXPECT_TRUE(note()->isHidden());
}

TEST_F(WindowWatchNote, AnAnswerAfterTheScreenClosedIsDropped)
{
    open(GnomeWatchState::missing);
    QTest::mouseClick(button(), Qt::LeftButton);
    screen.reset();
    pending.front()({GnomeWatchState::awaitingLogin, {}});
}

} // namespace
