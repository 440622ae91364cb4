// Getting ready: what is open is gathered onto the list, and what looks like
// a distraction is held back under "Not going on the list".
#include "support/guard_fixture.h"

#include "support/event_loop.h"

#include <QSignalSpy>

#include <algorithm>

namespace {

struct Window {
    const char* process;
    const char* title;
    const char* path = "";
};

struct Tab {
    qint64 id;
    const char* url;
    const char* title;
    bool active = false;
};

}  // namespace

TEST_F(GuardFixture, GatheringSortsWhatIsOpenIntoTheListAndWhatIsHeldBack)
{
    struct Case {
        const char* name;
        const char* addonBrowser;  // nullptr: no add-on
        std::vector<Window> windows;
        std::vector<Tab> tabs;
        QStringList allowed;
        QStringList held;
    } cases[] = {
        {"without the add-on a browser's window is held back, never the whole browser",
         nullptr,
         {{"chrome", "Eigenvalues - Wikipedia - Google Chrome"}, {"code", "main.cpp - Code"}},
         {},
         {"app:code | main.cpp - Code"},
         {"app:chrome~unseen | Chrome window the add-on can't see"}},
        {"with the add-on each tab is an item; unseen and private windows are held back",
         "Chrome",
         {{"chrome", "Eigenvalues - Wikipedia - Google Chrome"},
          {"chrome", "Inbox (3) - Google Chrome"},
          {"chrome.exe", "New Tab - Google Chrome (Incognito)"}},
         {{1, "https://en.wikipedia.org/wiki/Eigenvalues", "Eigenvalues - Wikipedia", true},
          {2, "https://docs.python.org/3/library/", "The Python Standard Library"}},
         {"site:en.wikipedia.org | en.wikipedia.org", "site:docs.python.org | docs.python.org"},
         {"app:chrome~private | Chrome private window", "app:chrome~unseen | Chrome window the add-on can't see"}},
        {"distractions are held back; a video about the subject goes on",
         "Chrome",
         {{"discord", "Discord"}},
         {{1, "https://www.reddit.com/r/learnmath/", "learnmath"},
          {2, "https://www.youtube.com/watch?v=CatsCats01", "Funny cats compilation"},
          {3, "https://www.youtube.com/watch?v=EigenVec02", "Eigenvalues and eigenvectors, visually"}},
         {"video:eigenvec02 | Eigenvalues and eigenvectors, visually"},
         {"app:discord | Discord", "site:reddit.com | reddit.com", "video:catscats01 | Funny cats compilation"}},
        {"a host program's windows are told apart by title; an unknown program by its title alone",
         nullptr,
         {{"java", "IntelliJ IDEA - thesis"},
          {"java", "JabRef: refs.bib"},
          {"python3.11", "Figure 1"},
          {"wine-preloader", "Notepad"},
          {"wine64", "Solitaire"},
          {"", "Untitled tool 3"}},
         {},
         {"app:java~intellij-idea | IntelliJ IDEA - thesis", "app:java~jabref-refs | JabRef: refs.bib",
          "app:python3.11~figure-1 | Figure 1", "app:wine-preloader~notepad | Notepad",
          "app:wine64~solitaire | Solitaire", "app:unknown~untitled-tool | Untitled tool 3"},
         {}},
        {"a system program at its system path is never listed; elsewhere it is suspect",
         nullptr,
         {{"explorer.exe", "Documents", "C:\\Windows\\explorer.exe"},
          {"explorer", "Explorer (portable)", "/home/ana/tools/explorer"}},
         {},
         {},
         {"app:explorer | Explorer (portable)"}},
        {"an add-on in Brave covers Brave only; Firefox is never covered",
         "Brave",
         {{"chrome", "Docs - Google Chrome"}, {"firefox-esr", "Mozilla Firefox"}, {"brave", "Wikipedia - Brave"}},
         {{7, "https://en.wikipedia.org/", "Wikipedia", true}},
         {"site:en.wikipedia.org | en.wikipedia.org"},
         {"app:chrome~unseen | Chrome window the add-on can't see",
          "app:firefox-esr~unseen | Firefox window the add-on can't see"}},
        {"an add-on in Firefox covers Firefox tab by tab and no other browser",
         "Firefox",
         {{"firefox-esr", "Eigenvalues - Wikipedia \u2014 Mozilla Firefox"},
          {"firefox-esr", "Inbox \u2014 Mozilla Firefox"},
          {"firefox", "New Tab \u2014 Mozilla Firefox Private Browsing"},
          {"chromium", "Docs - Chromium"}},
         {{4, "https://en.wikipedia.org/wiki/Eigenvalues", "Eigenvalues - Wikipedia", true}},
         {"site:en.wikipedia.org | en.wikipedia.org"},
         {"app:firefox~private | Firefox private window", "app:firefox-esr~unseen | Firefox window the add-on can't see",
          "app:chromium~unseen | Chromium window the add-on can't see"}},
        {"an add-on in Chromium leaves Firefox's windows held back",
         "Chrome",
         {{"chromium", "Notes - Chromium"}, {"firefox-esr", "Notes \u2014 Mozilla Firefox"}},
         {{5, "https://docs.python.org/3/", "Notes", true}},
         {"site:docs.python.org | docs.python.org"},
         {"app:firefox-esr~unseen | Firefox window the add-on can't see"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.windows.clear();
        for (const Window& w : c.windows)
            show(QString::fromUtf8(w.process), QString::fromUtf8(w.title), QString::fromUtf8(w.path));
        desktop.front = desktop.windows.first().handle;
        if (c.addonBrowser) {
            connectAddon(QString::fromUtf8(c.addonBrowser));
            QList<BrowserTab> tabs;
            for (const Tab& t : c.tabs)
                tabs.append(BrowserTab{t.id, QString::fromUtf8(t.url), QString::fromUtf8(t.title), t.active});
            showTabs(tabs);
        }

        guard->startGettingReady(QStringLiteral("Linear algebra: eigenvalues"));
        // A window the add-on cannot see is held back once it has stayed so.
        tick(int(WorkspaceGuard::tentativeAfter.count()));
        EXPECT_EQ(idsAndTitles(guard->allowedItems()), c.allowed);
        EXPECT_EQ(idsAndTitles(guard->notOnListItems()), c.held);

        guard->stop();
        if (c.addonBrowser)
            disconnectAddon();
    }
}

// Getting ready with Firefox, its add-on and one tab of notes.
class FirefoxGettingReady : public GuardFixture {
protected:
    void SetUp() override
    {
        GuardFixture::SetUp();
        firefox = show(QStringLiteral("firefox-esr"), QStringLiteral("Notes \u2014 Mozilla Firefox"));
        connectAddon(QStringLiteral("Firefox"));
        showTabs({notes});
        guard->startGettingReady(QStringLiteral("Linear algebra: eigenvalues"));
    }

    const BrowserTab notes{1, QStringLiteral("https://docs.python.org/3/"), QStringLiteral("Notes"), true};
    WindowHandle firefox{};
};

// A window's title changes as a tab opens, a moment before the add-on reports
// the tab: that moment does not hold the window back.
TEST_F(FirefoxGettingReady, AWindowTheAddonSeesAMomentLateIsNotHeldBack)
{
    ASSERT_EQ(ids(guard->allowedItems()), QStringList{"site:docs.python.org"});

    desktop.find(firefox)->title = QStringLiteral("Eigenvalues \u2014 Mozilla Firefox");
    tick();
    showTabs({BrowserTab{notes.id, notes.url, notes.title, false},
              BrowserTab{2, QStringLiteral("https://en.wikipedia.org/wiki/Eigenvalues"), QStringLiteral("Eigenvalues"),
                         true}});
    tick(2 * int(WorkspaceGuard::tentativeAfter.count()));
    EXPECT_EQ(ids(guard->allowedItems()), (QStringList{"site:docs.python.org", "site:en.wikipedia.org"}));
    EXPECT_TRUE(guard->notOnListItems().isEmpty());
}

// On a loaded machine the add-on's report can come after the tentative
// seconds: the window is held back meanwhile, and not a moment longer.
TEST_F(FirefoxGettingReady, AWindowTheAddonSeesOnlyLateLeavesNotGoingOnTheListOnceSeen)
{
    desktop.find(firefox)->title = QStringLiteral("Eigenvalues \u2014 Mozilla Firefox");
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 1);
    ASSERT_EQ(ids(guard->notOnListItems()), QStringList{"app:firefox-esr~unseen"});

    showTabs({BrowserTab{notes.id, notes.url, notes.title, false},
              BrowserTab{2, QStringLiteral("https://en.wikipedia.org/wiki/Eigenvalues"), QStringLiteral("Eigenvalues"),
                         true}});
    tick();
    EXPECT_EQ(ids(guard->allowedItems()), (QStringList{"site:docs.python.org", "site:en.wikipedia.org"}));
    EXPECT_TRUE(guard->notOnListItems().isEmpty());

    // Unseen again later, it is held back again after its own seconds.
    desktop.find(firefox)->title = QStringLiteral("Inbox \u2014 Mozilla Firefox");
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 1);
    EXPECT_EQ(ids(guard->notOnListItems()), QStringList{"app:firefox-esr~unseen"});
}

TEST_F(GuardFixture, DroppedItemsStayOffAndJustifiedOnesGoOnWithTheirReason)
{
    const WindowHandle code = show(QStringLiteral("code"), QStringLiteral("notes.md - Code"));
    show(QStringLiteral("discord"), QStringLiteral("Discord"));
    guard->startGettingReady(QStringLiteral("Chemistry"));
    ASSERT_EQ(ids(guard->allowedItems()), QStringList{"app:code"});
    const WorkItem codeItem = guard->allowedItems().first();
    const WorkItem discord = guard->notOnListItems().first();

    guard->drop(codeItem);
    tick(3);
    ASSERT_TRUE(desktop.find(code));
    EXPECT_TRUE(guard->allowedItems().isEmpty());

    EXPECT_FALSE(guard->justify(discord, QStringLiteral("it is for the study group")));
    EXPECT_EQ(ids(guard->notOnListItems()), QStringList{"app:discord"});
    EXPECT_TRUE(guard->justify(discord, QStringLiteral("  The study group shares the lab answers in this channel today ")));
    EXPECT_EQ(ids(guard->allowedItems()), QStringList{"app:discord"});
    EXPECT_TRUE(guard->notOnListItems().isEmpty());
    EXPECT_EQ(guard->kept(),
              (TextMap{{"app:discord", "The study group shares the lab answers in this channel today"}}));

    // Justifying a dropped item brings it back.
    EXPECT_TRUE(guard->justify(codeItem, goodReason));
    tick();
    EXPECT_EQ(ids(guard->allowedItems()), (QStringList{"app:discord", "app:code"}));
}

TEST_F(GuardFixture, AnItemNoLongerOnScreenIsListedUnderItsWholeId)
{
    connectAddon();
    showTabs({BrowserTab{4, QStringLiteral("mailto:tutor@example.edu"), QStringLiteral("Write"), true}});
    guard->startGettingReady(QStringLiteral("Chemistry"));
    showTabs({});
    tick();
    ASSERT_EQ(idsAndTitles(guard->allowedItems()), QStringList{"site:mailto: | mailto: page"});
    const WorkItem rebuilt = guard->allowedItems().first();
    EXPECT_EQ(rebuilt.key(), QStringLiteral("mailto:"));

    guard->drop(rebuilt);
    EXPECT_TRUE(guard->allowedItems().isEmpty());
    EXPECT_FALSE(guard->workspace()->isAllowed(QStringLiteral("site:mailto:")));
}

TEST_F(GuardFixture, OnlyAChangeOfTheListsIsAnnounced)
{
    const WindowHandle code = show(QStringLiteral("code"), QStringLiteral("notes.md - Code"));
    guard->startGettingReady(QStringLiteral("Chemistry"));
    QSignalSpy changed(guard.get(), &WorkspaceGuard::changed);
    tick(3);
    EXPECT_EQ(changed.count(), 0);

    // The list shows a window's current title.
    desktop.find(code)->title = QStringLiteral("lab.md - Code");
    tick();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(idsAndTitles(guard->allowedItems()), QStringList{"app:code | lab.md - Code"});
}

// A window of a profile the add-on cannot see must not pass for a reported
// one because its title happens to contain some tab's title.
TEST_F(GuardFixture, ABrowserWindowIsCoveredOnlyByTheTitleOfItsActiveTab)
{
    struct Case {
        const char* process;
        const char* title;
        bool covered;
    } cases[] = {
        {"chrome", "e - Google Chrome", true},
        {"chrome", "e - Audio playing - Google Chrome", true},
        {"chromium", "e - Chromium", true},
        {"msedge", "e - Work - Microsoft\u200b Edge", true},
        {"chrome", "Funny game online - Google Chrome", false},
        {"chrome", "Python docs - Google Chrome", false},
        {"chrome", "e - Chromium", false},
        {"chrome", "e - Game - Tab 2 - Google Chrome", false},
        {"chrome", "e", false},
    };
    connectAddon();
    showTabs({BrowserTab{1, QStringLiteral("https://en.wikipedia.org/wiki/E_(mathematical_constant)"),
                         QStringLiteral("e"), true},
              BrowserTab{2, QStringLiteral("https://docs.python.org/3/"), QStringLiteral("Python docs"), false}});
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        SCOPED_TRACE(title.toStdString());
        desktop.windows.clear();
        const WindowHandle window = show(QString::fromUtf8(c.process), title);
        const std::vector<Intruder> seen = guard->onScreen();
        const bool standsForItself = std::any_of(seen.cbegin(), seen.cend(),
                                                 [&](const Intruder& candidate) { return candidate.handle == window; });
        EXPECT_EQ(!standsForItself, c.covered);
    }
}
