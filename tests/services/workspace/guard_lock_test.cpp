// The lock loop: what is not on the list is asked about once, put away
// otherwise, and decisions stand for ten minutes.
#include "support/guard_fixture.h"

#include "support/event_loop.h"

#include <functional>
#include <stdexcept>

using namespace std::chrono;

namespace {

BrowserTab tab(qint64 id, const char* url, bool active = false)
{
    return BrowserTab{id, QString::fromUtf8(url), QStringLiteral("Tab %1").arg(id), active};
}

const QString closedBecause = QStringLiteral("Quorvel closed this — ");
const QString whileADialogIsOpen =
    closedBecause + QStringLiteral("it can't be asked about while a dialog is open; open it again afterwards.");

}  // namespace

TEST_F(GuardFixture, AnIgnoredWindowIsAskedAboutOnceAndKeptDownForTenMinutes)
{
    show(QStringLiteral("code"), QStringLiteral("notes.md - Code"));
    startLocked();
    const WindowHandle game = show(QStringLiteral("steam"), QStringLiteral("Steam"));
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:steam"));
    EXPECT_EQ(desktop.minimised, std::vector<WindowHandle>{game});  // out of the way while asked about
    EXPECT_TRUE(guard->asking());
    EXPECT_EQ(caught, 1);

    tick(44);
    questions[0].answer(closeIt());  // the dialog timed out
    EXPECT_FALSE(guard->asking());
    const QDateTime decided = clock.now();

    // Brought back within the ten minutes, it goes down again without a word.
    desktop.minimised.clear();
    unminimise(game);
    tick();
    EXPECT_EQ(desktop.minimised, std::vector<WindowHandle>{game});
    clock.set(decided.addSecs(599));
    unminimise(game);
    guard->check(clock.now());
    EXPECT_EQ(desktop.minimised.size(), size_t(2));

    // After ten minutes it is asked about again, but only when in front.
    clock.set(decided.addSecs(600));
    unminimise(game);
    bringToFront(desktop.windows.first().handle);
    guard->check(clock.now());
    EXPECT_EQ(desktop.minimised.size(), size_t(3));
    EXPECT_EQ(questions.size(), size_t(1));
    unminimise(game);
    guard->check(clock.now());
    EXPECT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(caught, 1);  // caught once per session
}

TEST_F(GuardFixture, EveryAnswerToAQuestionAboutATab)
{
    struct Case {
        const char* name;
        std::optional<PermissionAnswer> answer;
        QStringList messages;
        bool onList;
        int passesLeft;
    } cases[] = {
        {"no answer", std::nullopt, {"notice 1 " + closedBecause + "not part of this work.", "close 1"}, false, 2},
        {"close it", closeIt(), {"notice 1 " + closedBecause + "not part of this work.", "close 1"}, false, 2},
        {"a weak reason",
         addToWork(QStringLiteral("need it need it need it need it")),
         {"notice 1 " + closedBecause + "that wasn't a reason.", "close 1"},
         false,
         2},
        {"a good reason", addToWork(goodReason), {}, true, 2},
        {"a pass", pass(10), {}, false, 1},
    };
    connectAddon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        showTabs({});
        startLocked();
        showTabs({tab(1, "https://news.example/today", true)});
        tick();
        ASSERT_EQ(questions.size(), size_t(1));
        EXPECT_EQ(*questions[0].intruder.tabId, 1);
        questions[0].answer(c.answer);
        EXPECT_FALSE(guard->asking());
        EXPECT_EQ(addonMessages(), c.messages);
        EXPECT_EQ(guard->workspace()->isAllowed(QStringLiteral("site:news.example")), c.onList);
        EXPECT_EQ(guard->passesLeft(), c.passesLeft);
        tick();
        EXPECT_EQ(questions.size(), size_t(1)) << "asked twice";
        addonMessages();
    }
    EXPECT_EQ(keptItems, (std::vector<std::pair<QString, QString>>{{"site:news.example", goodReason}}));
    EXPECT_EQ(passesGranted, (std::vector<std::pair<QString, int>>{{"site:news.example", 10}}));
}

// While the add-on is away nothing is known of its tabs, so the question
// stays. Once the add-on says the tab is closed, the question goes, a late
// answer closes nothing, and the site is asked about afresh when it comes back.
TEST_F(GuardFixture, AQuestionAboutATabGoesWithTheTabNotWithTheAddon)
{
    int withdrawn = 0;
    guard->withdrawQuestion = [&] { ++withdrawn; };
    connectAddon();
    startLocked();
    showTabs({tab(1, "https://news.example/today", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    disconnectAddon();
    tick();
    EXPECT_EQ(withdrawn, 0);
    EXPECT_TRUE(guard->asking());

    connectAddon();
    showTabs({});
    tick();
    EXPECT_EQ(withdrawn, 1);
    EXPECT_FALSE(guard->asking());
    questions[0].answer(closeIt());
    EXPECT_EQ(addonMessages(), QStringList());

    showTabs({tab(2, "https://news.example/later", true)});
    tick();
    EXPECT_EQ(questions.size(), size_t(2)) << "asked about afresh";
    EXPECT_EQ(withdrawn, 1);
}

TEST_F(GuardFixture, AnsweredWindowsComeBackAndPassesAreCutToTenMinutes)
{
    show(QStringLiteral("code"), QStringLiteral("notes.md - Code"));
    startLocked();
    const WindowHandle calc = show(QStringLiteral("gnumeric"), QStringLiteral("grades.ods"));
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    questions[0].answer(pass(45));
    EXPECT_EQ(desktop.restored, std::vector<WindowHandle>{calc});
    EXPECT_EQ(passesGranted, (std::vector<std::pair<QString, int>>{{"app:gnumeric", 10}}));
    const auto running = guard->shortestPass(clock.now());
    ASSERT_TRUE(running);
    EXPECT_EQ(running->label, QStringLiteral("grades.ods"));
    EXPECT_EQ(running->left, minutes(10));
    EXPECT_DOUBLE_EQ(running->share, 1.0);

    const WindowHandle viewer = show(QStringLiteral("evince"), QStringLiteral("lab.pdf"));
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    questions[1].answer(addToWork(goodReason));
    EXPECT_EQ(desktop.restored, (std::vector<WindowHandle>{calc, viewer}));
    EXPECT_EQ(ids(guard->allowedItems()), (QStringList{"app:code", "app:evince"}));
    EXPECT_EQ(guard->kept(), (TextMap{{"app:evince", goodReason}}));
}

TEST_F(GuardFixture, AThirdPassIsRefused)
{
    connectAddon();
    startLocked();
    const char* sites[] = {"https://one.example/", "https://two.example/", "https://three.example/"};
    for (qint64 id = 1; id <= 3; ++id) {
        showTabs({tab(id, sites[id - 1], true)});
        tick();
        ASSERT_EQ(questions.size(), size_t(id));
        questions.back().answer(pass(10));
    }
    EXPECT_EQ(addonMessages(),
              (QStringList{"notice 3 " + closedBecause + "both breaks for this session are used up.", "close 3"}));
    EXPECT_EQ(guard->passesLeft(), 0);
    EXPECT_EQ(passesGranted.size(), size_t(2));
}

TEST_F(GuardFixture, TabsOfTheItemAskedAboutCloseAtOnceAndOthersCloseUntilTheQuestionIsOver)
{
    connectAddon();
    startLocked();
    showTabs({tab(1, "https://www.reddit.com/r/a", true), tab(2, "https://reddit.com/r/b"),
              tab(3, "https://old.reddit.com/r/c")});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(*questions[0].intruder.tabId, 1);
    // old.reddit.com is an item of its own: it cannot wait for the question.
    EXPECT_EQ(addonMessages(), (QStringList{"close 2", "notice 3 " + whileADialogIsOpen, "close 3"}));

    // The add-on is slow to report tab 3 gone: it is not closed twice.
    showTabs({tab(1, "https://www.reddit.com/r/a", true), tab(3, "https://old.reddit.com/r/c"),
              tab(4, "https://www.twitch.tv/")});
    tick(3);
    EXPECT_EQ(addonMessages(), (QStringList{"notice 4 " + whileADialogIsOpen, "close 4"}));
    EXPECT_EQ(questions.size(), size_t(1));

    questions[0].answer(closeIt());
    EXPECT_EQ(addonMessages(), (QStringList{"notice 1 " + closedBecause + "not part of this work.", "close 1"}));
    // Opened again after the question, a held-back tab is asked about.
    showTabs({tab(5, "https://old.reddit.com/r/c", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(*questions[1].intruder.tabId, 5);
}

TEST_F(GuardFixture, NothingOpenedWhileTheHostShowsADialogOutlastsTheNextTick)
{
    bool dialogOpen = true;  // the pause dialog, which has no time limit
    guard->mayAsk = [&] { return !dialogOpen; };
    connectAddon();
    startLocked();
    showTabs({tab(1, "https://www.twitch.tv/", true)});
    const WindowHandle game = show(QStringLiteral("steam"), QStringLiteral("Steam"));
    tick();
    EXPECT_EQ(addonMessages(), (QStringList{"notice 1 " + whileADialogIsOpen, "close 1"}));
    EXPECT_EQ(desktop.minimised, std::vector<WindowHandle>{game});
    showTabs({});
    tick(300);
    EXPECT_EQ(addonMessages(), QStringList{});
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(caught, 0);

    // The dialog closes: the tab, opened again, is asked about, and the
    // window put away meanwhile after it.
    dialogOpen = false;
    showTabs({tab(2, "https://www.twitch.tv/", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.tabId, 2);
    questions[0].answer(closeIt());
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(questions[1].intruder.handle, game);
}

TEST_F(GuardFixture, AHostCallbackThatThrowsIsLoggedAndCountsAsNoUsefulAnswer)
{
    struct Case {
        const char* name;
        std::function<void()> breakHost;
        std::optional<PermissionAnswer> answer;  // given to a question that was put
        QStringList messages;
        bool onList;
    } cases[] = {
        {"askUser",
         [&] { guard->askUser = [](const Intruder&, WorkspaceGuard::AnswerDone) { throw std::runtime_error("no screen"); }; },
         std::nullopt,
         {"notice 1 " + closedBecause + "not part of this work.", "close 1"},
         false},
        {"mayAsk", [&] { guard->mayAsk = []() -> bool { throw std::runtime_error("no screen"); }; }, std::nullopt,
         {"notice 1 " + whileADialogIsOpen, "close 1"}, false},
        {"onCaught", [&] { guard->onCaught = [] { throw std::runtime_error("no screen"); }; }, pass(5), {}, false},
        {"onPassGranted",
         [&] { guard->onPassGranted = [](const WorkItem&, int) { throw std::runtime_error("no screen"); }; },
         pass(5),
         {},
         false},
        {"onKept",
         [&] { guard->onKept = [](const WorkItem&, const QString&) { throw 42; }; },
         addToWork(goodReason),
         {},
         true},
    };
    connectAddon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeGuard();
        questions.clear();
        c.breakHost();
        log.clear();
        showTabs({});
        startLocked();
        showTabs({tab(1, "https://news.example/today", true)});
        tick();
        if (!questions.empty() && c.answer)
            questions[0].answer(c.answer);
        EXPECT_FALSE(guard->asking());
        EXPECT_EQ(addonMessages(), c.messages);
        EXPECT_EQ(guard->workspace()->isAllowed(QStringLiteral("site:news.example")), c.onList);
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Guard] %1 failed: ").arg(QLatin1String(c.name))))
            << log.lines().first().toStdString();
        guard->stop();
    }
}

TEST_F(GuardFixture, APassRunsOutThenTheSiteIsClosedQuietlyForTenMinutes)
{
    connectAddon();
    startLocked();
    showTabs({tab(5, "https://news.example/today", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    questions[0].answer(pass(10));
    const QDateTime granted = clock.now();

    clock.set(granted.addSecs(599));
    guard->check(clock.now());
    EXPECT_EQ(addonMessages(), QStringList{});

    clock.set(granted.addSecs(600));
    guard->check(clock.now());
    EXPECT_EQ(addonMessages(), (QStringList{"notice 5 " + closedBecause + "the site pass ran out.", "close 5"}));
    EXPECT_FALSE(guard->shortestPass(clock.now()));
    const QDateTime ranOut = clock.now();

    showTabs({tab(6, "https://news.example/again", true)});
    clock.set(ranOut.addSecs(5));
    guard->check(clock.now());
    EXPECT_EQ(addonMessages(), QStringList{"close 6"});

    // Ten minutes on, the active tab is asked about; another one is closed.
    showTabs({tab(7, "https://news.example/b"), tab(8, "https://news.example/a", true)});
    clock.set(ranOut.addSecs(600));
    guard->check(clock.now());
    EXPECT_EQ(addonMessages(), QStringList{"close 7"});
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(*questions[1].intruder.tabId, 8);
}

TEST_F(GuardFixture, AWindowTheAddonCannotSeeIsActedOnAfterSixSecondsInARow)
{
    connectAddon();
    showTabs({tab(1, "https://en.wikipedia.org/wiki/Matrix", true)});
    startLocked();
    const WindowHandle unseen = show(QStringLiteral("chrome"), QStringLiteral("Something else - Google Chrome"));
    tick(6);  // first seen on the first of these ticks
    EXPECT_TRUE(questions.empty());

    // Gone for one tick: it starts over.
    desktop.find(unseen)->minimized = true;
    tick();
    desktop.find(unseen)->minimized = false;
    tick(6);
    EXPECT_TRUE(questions.empty());
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:chrome~unseen"));
    EXPECT_TRUE(questions[0].intruder.tentative);
}

TEST_F(GuardFixture, AnAllowedBrowserNamingADistractionInItsTitleIsAskedAbout)
{
    // A browser the add-on cannot run in: the whole browser is on the list.
    const WindowHandle browser = show(QStringLiteral("safari"), QStringLiteral("Docs"));
    startLocked();
    desktop.find(browser)->title = QStringLiteral("Funny cats - YouTube");
    tick(6);
    EXPECT_TRUE(questions.empty());
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("site:title~youtube"));
    EXPECT_EQ(questions[0].intruder.item.title(), QStringLiteral("YouTube"));
    EXPECT_EQ(questions[0].intruder.handle, browser);
}

TEST_F(GuardFixture, WindowsCaughtDuringAQuestionAreRememberedAndAskedAboutNext)
{
    startLocked();
    show(QStringLiteral("steam"), QStringLiteral("Steam"));
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    const WindowHandle chat = show(QStringLiteral("telegram-desktop"), QStringLiteral("Telegram"));
    const WindowHandle player = show(QStringLiteral("vlc"), QStringLiteral("film.mkv - VLC"));
    tick();
    EXPECT_EQ(desktop.minimised.size(), size_t(3));
    tick(2);
    EXPECT_EQ(desktop.minimised.size(), size_t(3)) << "a minimised window is left alone";

    // The player is closed meanwhile: only the chat is still to be asked about.
    close(player);
    questions[0].answer(closeIt());
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(*questions[1].intruder.handle, chat);
    questions[1].answer(closeIt());
    tick(3);
    EXPECT_EQ(questions.size(), size_t(2));
}

TEST_F(GuardFixture, NoQuestionWhileTheHostSaysNo)
{
    bool hostBusy = true;
    guard->mayAsk = [&] { return !hostBusy; };
    startLocked();
    const WindowHandle game = show(QStringLiteral("steam"), QStringLiteral("Steam"));
    tick(2);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(caught, 0);
    EXPECT_EQ(desktop.minimised, std::vector<WindowHandle>{game});
    hostBusy = false;
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(*questions[0].intruder.handle, game);
}

TEST_F(GuardFixture, WithoutAQuestionTheIntruderStillCountsAsAskedAbout)
{
    guard->askUser = nullptr;
    connectAddon();
    startLocked();
    const WindowHandle game = show(QStringLiteral("steam"), QStringLiteral("Steam"));
    showTabs({tab(2, "https://www.twitch.tv/", true)});
    // One of them counts as asked about per tick, and is put away on the next.
    tick();
    EXPECT_EQ(caught, 1);
    EXPECT_FALSE(guard->asking());
    EXPECT_TRUE(desktop.minimised.empty());
    tick();
    EXPECT_EQ(caught, 2);
    EXPECT_EQ(desktop.minimised, std::vector<WindowHandle>{game});
    EXPECT_EQ(addonMessages(), QStringList{});
    tick();
    EXPECT_EQ(addonMessages(), QStringList{"close 2"});
}

TEST_F(GuardFixture, TheSameProgramFromAnotherFolderIsAnotherDecision)
{
    show(QStringLiteral("gnumeric"), QStringLiteral("grades.ods"), QStringLiteral("/usr/bin/gnumeric"));
    startLocked();
    show(QStringLiteral("gnumeric"), QStringLiteral("grades.ods"), QStringLiteral("/home/ana/bin/gnumeric"));
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.path(), QStringLiteral("/home/ana/bin/gnumeric"));
}

TEST_F(GuardFixture, AnAnswerAfterTheSessionEndedChangesNothing)
{
    connectAddon();
    startLocked();
    showTabs({tab(1, "https://news.example/", true)});
    const WindowHandle game = show(QStringLiteral("steam"), QStringLiteral("Steam"));
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(addonMessages(), (QStringList{"notice 1 " + whileADialogIsOpen, "close 1"}));
    guard->stop();
    // The end itself brings back what the lock put away.
    EXPECT_EQ(desktop.restored, std::vector<WindowHandle>{game});
    desktop.restored.clear();
    questions[0].answer(pass(10));
    EXPECT_FALSE(guard->asking());
    EXPECT_TRUE(desktop.restored.empty());
    EXPECT_TRUE(passesGranted.empty());

    // Nor does one that arrives once the next session runs.
    startLocked();
    unminimise(game);
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    guard->stop();
    // Down again while the next session starts, so it is not gathered.
    desktop.restored.clear();
    desktop.find(game)->minimized = true;
    startLocked();
    questions[1].answer(addToWork(goodReason));
    EXPECT_FALSE(guard->workspace()->isAllowed(QStringLiteral("app:steam")));
    EXPECT_TRUE(guard->kept().empty());
    EXPECT_TRUE(keptItems.empty());
    EXPECT_TRUE(desktop.restored.empty());
    EXPECT_EQ(addonMessages(), QStringList{});
}

TEST_F(GuardFixture, TheShortestPassIsTheFirstGrantedOnATie)
{
    struct Case {
        const char* name;
        int secondMinutes;
        QString label;
    } cases[] = {
        {"equal time left", 9, QStringLiteral("one.example")},
        {"the later one is shorter", 8, QStringLiteral("two.example")},
    };
    connectAddon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        showTabs({});
        startLocked();
        showTabs({tab(1, "https://one.example/", true)});
        tick();
        questions[0].answer(pass(10));
        clock.advanceSecs(59);
        showTabs({tab(1, "https://one.example/"), tab(2, "https://two.example/", true)});
        tick();
        ASSERT_EQ(questions.size(), size_t(2));
        questions[1].answer(pass(c.secondMinutes));
        const auto running = guard->shortestPass(clock.now());
        ASSERT_TRUE(running);
        EXPECT_EQ(running->label, c.label);
    }
}

// The add-on goes away and the front tab turns to something off the list:
// the window shows it at once, so the window is one the add-on can't see from
// the next tick, caught after the tentative seconds like any browser window.
TEST_F(GuardFixture, WhenTheAddonGoesAwayItsBrowsersWindowsAreJudgedAsTheBrowserAtOnce)
{
    connectAddon();
    const WindowHandle browser = show(QStringLiteral("chrome"), QStringLiteral("Tab 1 - Google Chrome"));
    showTabs({tab(1, "https://en.wikipedia.org/wiki/Matrix", true)});
    startLocked();
    ASSERT_EQ(ids(guard->allowedItems()), QStringList{"site:en.wikipedia.org"});
    tick(3);
    EXPECT_TRUE(questions.empty());

    disconnectAddon();
    desktop.find(browser)->title = QStringLiteral("Netflix - Google Chrome");
    const std::vector<Intruder> seen = guard->onScreen();
    ASSERT_EQ(seen.size(), size_t(1));
    EXPECT_EQ(seen[0].item.id(), QStringLiteral("app:chrome~unseen"));
    EXPECT_EQ(seen[0].handle, browser);
    EXPECT_TRUE(seen[0].tentative);
    tick(6);
    EXPECT_TRUE(questions.empty());
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:chrome~unseen"));
    EXPECT_EQ(desktop.minimised, std::vector<WindowHandle>{browser});
}

// A browser whose add-on was linked in the locked session and went away (the
// user restarted it, say): the question about its window says the add-on
// stopped answering; one about any other program asks as always.
TEST_F(GuardFixture, AQuestionAboutABrowserWhoseAddonWentAwaySaysSo)
{
    connectAddon(QStringLiteral("Firefox"));
    const WindowHandle firefox = show(QStringLiteral("firefox-esr"), QStringLiteral("Matrix - Mozilla Firefox"));
    showTabs({tab(1, "https://en.wikipedia.org/wiki/Matrix", true)});
    startLocked();
    tick(3);
    ASSERT_TRUE(questions.empty());

    disconnectAddon();
    desktop.find(firefox)->title = QStringLiteral("Netflix - Mozilla Firefox");
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 2);
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:firefox-esr~unseen"));
    EXPECT_TRUE(questions[0].intruder.note.startsWith(QStringLiteral("The add-on in Firefox stopped answering")))
        << questions[0].intruder.note.toStdString();
    questions[0].answer(closeIt());

    show(QStringLiteral("gimp"), QStringLiteral("GNU Image Manipulation Program"));
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 2);
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(questions[1].intruder.item.id().left(8), QStringLiteral("app:gimp"));
    EXPECT_EQ(questions[1].intruder.note, QString());
}

// Only a link lost during the lock counts: an add-on that was never there,
// or went before lock-in, leaves the question as it was.
TEST_F(GuardFixture, AnAddonGoneBeforeLockInLeavesTheQuestionAsItWas)
{
    connectAddon(QStringLiteral("Firefox"));
    disconnectAddon();
    startLocked();
    show(QStringLiteral("firefox-esr"), QStringLiteral("Netflix - Mozilla Firefox"));
    tick(int(WorkspaceGuard::tentativeAfter.count()) + 2);
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.note, QString());
}

// After a restart the add-on needs a few seconds to come back; a browser
// window waits the tentative seconds before it is asked about, so an add-on
// back in time costs nothing and one that stays away costs no free minute.
TEST_F(GuardFixture, AResumedSessionWaitsTheTentativeSecondsForTheAddon)
{
    for (const bool addonReturns : {true, false}) {
        SCOPED_TRACE(addonReturns ? "the add-on comes back" : "the add-on stays away");
        makeGuard();
        questions.clear();
        desktop.windows.clear();
        show(QStringLiteral("chrome"), QStringLiteral("Tab 1 - Google Chrome"));
        Workspace restored = Workspace::restore({{"site:en.wikipedia.org", "Wikipedia"}}, 1, {});
        guard->resumeLocked(restored, QStringLiteral("Matrices"), {{"site:en.wikipedia.org", goodReason}});
        EXPECT_EQ(guard->phase(), GuardPhase::locked);
        EXPECT_EQ(guard->passesLeft(), 1);
        EXPECT_EQ(idsAndTitles(guard->allowedItems()), QStringList{"site:en.wikipedia.org | Wikipedia"});
        tick(5);
        if (addonReturns) {
            connectAddon();
            showTabs({tab(1, "https://en.wikipedia.org/wiki/Matrix", true)});
        }
        tick(2);
        if (addonReturns) {
            EXPECT_TRUE(questions.empty());
        } else {
            ASSERT_EQ(questions.size(), size_t(1));
            EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:chrome~unseen"));
        }
        if (addonReturns)
            disconnectAddon();
    }
}

class ShortQuestionFixture : public GuardFixture {
protected:
    void SetUp() override
    {
        GuardFixture::SetUp();
        makeGuard(milliseconds(50));
    }
};

TEST_F(ShortQuestionFixture, AQuestionNobodyAnswersEndsOnItsOwn)
{
    connectAddon();
    startLocked();
    showTabs({tab(1, "https://news.example/", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    ASSERT_TRUE(waitUntil([&] { return !guard->asking(); }));
    EXPECT_EQ(addonMessages(), (QStringList{"notice 1 " + closedBecause + "nobody answered.", "close 1"}));

    // A late answer is too late.
    questions[0].answer(pass(10));
    EXPECT_EQ(guard->passesLeft(), 2);

    // A question whose session ended before its time ran out closes nothing.
    clock.advanceSecs(700);
    showTabs({tab(2, "https://news.example/", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    guard->stop();
    ASSERT_TRUE(waitUntil([&] { return !guard->asking(); }));
    EXPECT_EQ(addonMessages(), QStringList{});
}

// A window's title and a file's name are whatever someone gives them: an
// interpreter's program is the script it runs, and a file is its full path.
TEST_F(GuardFixture, AnotherScriptUnderTheAllowedTitleAndAFileOfTheSameNameElsewhereAreAskedAbout)
{
    const WindowHandle allowed = show(QStringLiteral("python3"), QStringLiteral("Lab plot"));
    desktop.find(allowed)->script = QStringLiteral("/home/ana/lab/plot.py");
    connectAddon();
    showTabs({tab(1, "file:///home/ana/lab/notes.html", true)});
    startLocked();
    ASSERT_TRUE(questions.empty());

    const WindowHandle other = show(QStringLiteral("python3"), QStringLiteral("Lab plot"));
    desktop.find(other)->script = QStringLiteral("/home/ana/games/snake.py");
    tick();
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(questions[0].intruder.item.id(), QStringLiteral("app:python3~/home/ana/games/snake.py"));
    EXPECT_EQ(questions[0].intruder.item.title(), QStringLiteral("Lab plot"));
    questions[0].answer(closeIt());

    showTabs({tab(1, "file:///home/ana/lab/notes.html"), tab(2, "file:///home/ana/Downloads/notes.html", true)});
    tick();
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_EQ(questions[1].intruder.item.id(), QStringLiteral("site:file:/home/ana/Downloads/notes.html"));
    EXPECT_EQ(*questions[1].intruder.tabId, 2);
}
