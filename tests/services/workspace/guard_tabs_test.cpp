// The browser is guarded tab by tab: its windows are never one whole item,
// they are told apart by the add-on's own windows and their shown tabs, and
// the sites a page frames are judged like tabs.
#include "support/guard_fixture.h"

#include "support/event_loop.h"

namespace {

const QString chromiumProgram = QStringLiteral("/usr/lib/chromium/chromium");

BrowserTab shownTab(qint64 id, qint64 windowId, const char* url, const char* title, QStringList frames = {})
{
    return BrowserTab{id, QString::fromUtf8(url), QString::fromUtf8(title), true, windowId, std::move(frames)};
}

// The first time: the browser is open while getting ready, and the add-on is
// loaded and paired only afterwards. The window is held back meanwhile, its
// tabs take over once the add-on speaks, and they are judged after lock-in.
TEST_F(GuardFixture, ABrowserOpenBeforeItsAddonIsNeverOneItemAndItsTabsAreJudgedOnceLocked)
{
    show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"), chromiumProgram);
    guard->startGettingReady(QStringLiteral("Linear algebra"));
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 1);
    EXPECT_TRUE(guard->allowedItems().isEmpty());
    EXPECT_EQ(ids(guard->notOnListItems()), QStringList{"app:chromium~unseen"});
    EXPECT_EQ(guard->browsersWithoutAddon(), QStringList{"Chromium"});

    connectAddon();
    showTabs({shownTab(1, 10, "https://docs.python.org/3/", "Notes")});
    tick();
    EXPECT_EQ(ids(guard->allowedItems()), QStringList{"site:docs.python.org"});
    EXPECT_TRUE(guard->notOnListItems().isEmpty());
    EXPECT_TRUE(guard->browsersWithoutAddon().isEmpty());

    guard->lockIn();
    showTabs({BrowserTab{1, QStringLiteral("https://docs.python.org/3/"), QStringLiteral("Notes"), false, 10},
              shownTab(2, 10, "https://games.example/", "Games")});
    desktop.windows.first().title = QStringLiteral("Games - Chromium");
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("site:games.example"));
    EXPECT_EQ(questions[0].intruder.tabId, 2);
}

// A whole-browser item from before (a session resumed from an older list)
// stops counting once the browser's add-on speaks: its tabs are judged.
TEST_F(GuardFixture, AWholeBrowserItemStopsCountingOnceTheAddonSpeaks)
{
    show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"), chromiumProgram);
    guard->resumeLocked(Workspace::restore({{"app:chromium", "Chromium"}}, 2, {}), QStringLiteral("Linear algebra"),
                        {{"app:chromium", goodReason}});
    connectAddon();
    showTabs({shownTab(1, 10, "https://news.example/", "Notes")});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("site:news.example"));
}

// A second profile the add-on does not run in shows a page that copies the
// title of an allowed tab: the two windows cannot be told apart, and the
// add-on's one window explains only one of them.
TEST_F(GuardFixture, AWindowCopyingATabsTitleIsJudgedUnlessTheAddonReportsAWindowForIt)
{
    for (const int reportedWindows : {1, 2}) {
        SCOPED_TRACE(reportedWindows);
        makeGuard();
        questions.clear();
        desktop.windows.clear();
        connectAddon();
        QList<BrowserTab> tabs;
        for (int i = 0; i < reportedWindows; ++i)
            tabs.append(shownTab(1 + i, 10 + i, "https://docs.python.org/3/", "Notes"));
        showTabs(tabs);
        show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"), chromiumProgram);
        guard->startGettingReady(QStringLiteral("Linear algebra"));
        guard->lockIn();
        show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"), chromiumProgram);
        tick(int(WorkspaceGuard::tentativeAfter.count()) + 1);
        if (reportedWindows == 1) {
            ASSERT_EQ(questions.size(), size_t(1));
            EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:chromium~unseen"));
        } else {
            EXPECT_TRUE(questions.empty());
        }
        disconnectAddon();
    }
}

// The add-on speaks for the browser program it runs in; a window of another
// program of the same family is not explained by its tabs, even with a title
// that names one of them (a stand-in reporting the real windows' titles).
TEST_F(GuardFixture, TheAddonsTabsExplainOnlyWindowsOfItsOwnBrowserProgram)
{
    link.setPeerCheck([](const PeerClaim&) { return PeerVerdict{LoopbackPeer{1, chromiumProgram}, {}}; });
    connectAddon();
    ASSERT_EQ(link.browserProgram(), chromiumProgram);
    showTabs({shownTab(1, 10, "https://docs.python.org/3/", "Notes"),
              shownTab(2, 11, "https://docs.python.org/3/", "Index")});
    const WindowHandle own = show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"), chromiumProgram);
    startLocked();
    const WindowHandle other =
        show(QStringLiteral("chrome"), QStringLiteral("Index - Google Chrome"), QStringLiteral("/opt/google/chrome/chrome"));
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 1);
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:chrome~unseen"));
    EXPECT_EQ(questions[0].intruder.handle, other);
    EXPECT_TRUE(std::find(desktop.minimised.cbegin(), desktop.minimised.cend(), own) == desktop.minimised.cend());
}

// An allowed page that frames an off-list site shows that site: it is asked
// about like a tab, and "Close it" closes the tab.
TEST_F(GuardFixture, AnAllowedPageFramingAnOffListSiteIsAskedAboutAndClosingItClosesTheTab)
{
    connectAddon();
    showTabs({shownTab(4, 10, "https://docs.python.org/3/", "Notes")});
    show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"), chromiumProgram);
    startLocked();
    ASSERT_EQ(ids(guard->allowedItems()), QStringList{"site:docs.python.org"});
    tick();
    EXPECT_TRUE(questions.empty());

    showTabs({shownTab(4, 10, "https://docs.python.org/3/", "Notes", {QStringLiteral("https://games.example/play")})});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("site:games.example"));
    EXPECT_EQ(questions[0].intruder.tabId, 4);
    addonMessages();
    questions[0].answer(closeIt());
    EXPECT_TRUE(addonMessages().contains(QStringLiteral("close 4")));
}

TEST_F(GuardFixture, TheBrowsersWithoutAnAddonAreNamedWhileGettingReady)
{
    show(QStringLiteral("chromium"), QStringLiteral("Notes - Chromium"));
    show(QStringLiteral("firefox-esr"), QStringLiteral("Notes \u2014 Mozilla Firefox"));
    show(QStringLiteral("safari"), QStringLiteral("Notes"));
    show(QStringLiteral("code"), QStringLiteral("notes.md - Code"));
    guard->startGettingReady(QStringLiteral("Linear algebra"));
    EXPECT_EQ(guard->browsersWithoutAddon(), (QStringList{"Chromium", "Firefox"}));
    connectAddon();
    tick();
    EXPECT_EQ(guard->browsersWithoutAddon(), QStringList{"Firefox"});
    guard->lockIn();
    EXPECT_TRUE(guard->browsersWithoutAddon().isEmpty());
}

}  // namespace
