// A locked session on a real desktop: the real window tracker under a window
// manager, and a real add-on client on the loopback link.
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "support/link_peers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/foreign_program.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const QString pairingCode = QStringLiteral("40817263");

QJsonObject parsed(const QString& message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

class GuardOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()) << "needs xmessage";
        link.setPeerCheck(letThisProgramIn);
        link.start();
        ASSERT_TRUE(addon.open(link.port(), pairingCode));
        addon.send(QStringLiteral(R"({"type":"hello","browser":"Chrome"})"));
        ASSERT_TRUE(waitUntil([this] { return link.browser() == QStringLiteral("Chrome"); }));
    }

    // The guard's own timer stays still (its period is an hour); the test
    // looks in its place, so what it checks is how many looks a step takes,
    // whatever the machine's load does to the clock.
    static constexpr milliseconds lookByHand = hours(1);

    // One look, then time for the window manager and the link to carry out
    // what it decided.
    static void look(WorkspaceGuard& guard) { guard.check(QDateTime::currentDateTime()); }

    // Looks until the predicate holds; the looks it took, or -1 when
    // maxLooks were not enough.
    static int looksUntil(WorkspaceGuard& guard, const std::function<bool()>& holds, int maxLooks = 3)
    {
        for (int looks = 1; looks <= maxLooks; ++looks) {
            look(guard);
            if (waitUntil(holds, 3000))
                return looks;
        }
        return -1;
    }

    // Locks a session in with nothing open, then opens a program that is not
    // on its list; the looks from its window showing up to its being
    // minimised, or -1 when it never was.
    int looksUntilMinimised(WorkspaceGuard& guard)
    {
        guard.startGettingReady(QStringLiteral("Chemistry"));
        look(guard);
        guard.lockIn();

        // A new window comes to the front, where it shows at once.
        ForeignProgram intruder;
        std::optional<WindowHandle> handle;
        if (!waitUntil(
                [&] {
                    const std::optional<WindowInfo> front = observer->getActiveWindow();
                    if (front && front->title == intruder.title && !front->minimized)
                        handle = front->handle;
                    return handle.has_value();
                },
                10000)) {
            ADD_FAILURE() << "the intruding window never showed up";
            return -1;
        }
        return looksUntil(guard, [&] {
            for (const WindowInfo& window : observer->allWindows())
                if (window.handle == *handle)
                    return window.minimized;
            return false;
        });
    }

    // The handle of the window with this title once it shows, or none.
    std::optional<WindowHandle> windowTitled(const QString& title)
    {
        std::optional<WindowHandle> handle;
        waitUntil(
            [&] {
                for (const WindowInfo& window : observer->allWindows())
                    if (window.title == title)
                        handle = window.handle;
                return handle.has_value();
            },
            10000);
        return handle;
    }
    std::optional<WindowHandle> windowOf(const ForeignProgram& program) { return windowTitled(program.title); }

    // Whether the window is listed and minimised now; none when it is not listed.
    std::optional<bool> minimised(WindowHandle handle)
    {
        for (const WindowInfo& window : observer->allWindows())
            if (window.handle == handle)
                return window.minimized;
        return std::nullopt;
    }

    void showTab(qint64 id, const QString& url)
    {
        addon.send(QStringLiteral(R"({"type":"tabs","tabs":[{"id":%1,"url":"%2","title":"Live","active":true}]})")
                       .arg(id)
                       .arg(url));
        ASSERT_TRUE(waitUntil([&] { return link.tabs().size() == 1; }));
    }

    std::optional<QJsonObject> received(const QString& type, int timeoutMs)
    {
        std::optional<QJsonObject> found;
        waitUntil(
            [&] {
                for (const QString& message : addon.received())
                    if (parsed(message).value(QStringLiteral("type")).toString() == type)
                        found = parsed(message);
                return found.has_value();
            },
            timeoutMs);
        return found;
    }

    ExtensionLink link{pairingCode, 0};
    AddonPeer addon;
    std::unique_ptr<WindowTracker> observer = createWindowTracker();
};

TEST_F(GuardOnTheDesktop, AnUnansweredQuestionKeepsTheWindowDownAndEndsInACloseWithANotice)
{
    WorkspaceGuard guard(link, SystemClock::instance(), {}, lookByHand, seconds(2));
    int asked = 0;
    guard.askUser = [&](const Intruder&, WorkspaceGuard::AnswerDone) { ++asked; };

    EXPECT_EQ(looksUntilMinimised(guard), 1) << "the first look that sees the window puts it down";
    EXPECT_EQ(asked, 1);

    // Once the window's question is over, a tab is asked about itself;
    // nobody answers that either.
    ASSERT_TRUE(waitUntil([&] { return !guard.asking(); }, 5000));
    showTab(31, QStringLiteral("https://www.twitch.tv/"));
    EXPECT_EQ(looksUntil(guard, [&] { return asked == 2; }), 1);
    const std::optional<QJsonObject> notice = received(QStringLiteral("notice"), 10000);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->value(QStringLiteral("tabId")).toInteger(), 31);
    EXPECT_EQ(notice->value(QStringLiteral("text")).toString(), QStringLiteral("Quorvel closed this — nobody answered."));
    const std::optional<QJsonObject> close = received(QStringLiteral("close"), 2000);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->value(QStringLiteral("tabId")).toInteger(), 31);
    guard.stop();
}

TEST_F(GuardOnTheDesktop, WithoutAQuestionTheWindowGoesDownAndTheTabIsClosed)
{
    WorkspaceGuard guard(link, SystemClock::instance(), {}, lookByHand);

    // With nobody to ask, the first look that sees a newcomer decides and the
    // next one acts.
    const auto withinTwoLooks = [](int looks) { return looks == 1 || looks == 2; };
    const int looksForTheWindow = looksUntilMinimised(guard);
    EXPECT_PRED1(withinTwoLooks, looksForTheWindow);

    showTab(32, QStringLiteral("https://www.reddit.com/r/chemistry/"));
    std::optional<QJsonObject> close;
    const int looksForTheTab =
        looksUntil(guard, [&] { return (close = received(QStringLiteral("close"), 0)).has_value(); });
    EXPECT_PRED1(withinTwoLooks, looksForTheTab);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->value(QStringLiteral("tabId")).toInteger(), 32);
    guard.stop();
}

// The window closes while the user is being asked about it: the question
// goes, and an answer that still comes changes nothing. It counts as never
// asked, so the same program opened again is asked about afresh instead of
// being put away for ten minutes.
TEST_F(GuardOnTheDesktop, AQuestionAboutAWindowThatClosesGoesAwayAndCountsAsNothing)
{
    WorkspaceGuard guard(link, SystemClock::instance(), {}, lookByHand);
    std::vector<WorkspaceGuard::AnswerDone> answers;
    guard.askUser = [&](const Intruder&, WorkspaceGuard::AnswerDone done) { answers.push_back(std::move(done)); };
    int withdrawn = 0;
    guard.withdrawQuestion = [&] { ++withdrawn; };
    guard.startGettingReady(QStringLiteral("Chemistry"));
    look(guard);
    guard.lockIn();

    auto intruder = std::make_unique<ForeignProgram>();
    const std::optional<WindowHandle> first = windowOf(*intruder);
    ASSERT_TRUE(first) << "the intruding window never showed up";
    ASSERT_NE(looksUntil(guard, [&] { return answers.size() == 1; }), -1);
    ASSERT_TRUE(guard.asking());

    intruder.reset();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<WindowInfo> windows = observer->allWindows();
            return std::none_of(windows.cbegin(), windows.cend(),
                                [&](const WindowInfo& window) { return window.handle == *first; });
        },
        10000));
    EXPECT_EQ(looksUntil(guard, [&] { return withdrawn == 1; }), 1);
    EXPECT_FALSE(guard.asking());
    answers[0](PermissionAnswer{});
    EXPECT_EQ(withdrawn, 1);

    ForeignProgram again;
    ASSERT_TRUE(windowOf(again));
    EXPECT_NE(looksUntil(guard, [&] { return answers.size() == 2; }), -1) << "asked about afresh";
    guard.stop();
}

// At the session's end what the lock put away comes back; what the user
// minimised stays where the user put it.
TEST_F(GuardOnTheDesktop, TheEndBringsBackWhatTheLockPutAwayAndOnlyThat)
{
    WorkspaceGuard guard(link, SystemClock::instance(), {}, lookByHand);
    std::vector<WorkspaceGuard::AnswerDone> answers;
    guard.askUser = [&](const Intruder&, WorkspaceGuard::AnswerDone done) { answers.push_back(std::move(done)); };

    // The user's own program is on the list, gathered while getting ready.
    const QString ownTitle = QStringLiteral("Own ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    ForeignProgram own(QStringLiteral("xev"), {QStringLiteral("-name"), ownTitle});
    const std::optional<WindowHandle> ownWindow = windowTitled(ownTitle);
    ASSERT_TRUE(ownWindow) << "xev's window never showed up";
    guard.startGettingReady(QStringLiteral("Chemistry"));
    look(guard);
    guard.lockIn();
    observer->minimize(*ownWindow);  // as the user would, through the window manager
    ASSERT_TRUE(waitUntil([&] { return minimised(*ownWindow) == true; }, 5000));

    // Another program comes along; the lock puts it away and the answer keeps it away.
    ForeignProgram intruder;
    const std::optional<WindowHandle> intruderWindow = windowOf(intruder);
    ASSERT_TRUE(intruderWindow) << "the intruding window never showed up";
    ASSERT_NE(looksUntil(guard, [&] { return answers.size() == 1; }), -1);
    answers[0](PermissionAnswer{});
    look(guard);
    ASSERT_TRUE(waitUntil([&] { return minimised(*intruderWindow) == true; }, 5000));

    guard.stop();
    EXPECT_TRUE(waitUntil([&] { return minimised(*intruderWindow) == false; }, 5000)) << "the lock's window is back";
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(minimised(*ownWindow), true) << "the user's window stays minimised";
}

}  // namespace
