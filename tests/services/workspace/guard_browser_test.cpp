// A locked session with Debian's Chromium and its add-on: the user turns the
// add-on off and brings a page off the list to the front tab. The browser's
// window is the browser again at once, and is caught after the seconds any
// browser window waits, not after a free minute.
#include "services/browser/extension_link.h"
#include "services/browser/pairing_code.h"
#include "services/workspace/workspace_guard.h"
#include "support/browser_driver.h"
#include "support/event_loop.h"
#include "watched_tracker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono;

namespace {

std::optional<BrowserTab> activeTab(const ExtensionLink& link, const QString& title)
{
    for (const BrowserTab& tab : link.tabs())
        if (tab.active && tab.title == title)
            return tab;
    return std::nullopt;
}

// Debian's Chromium with the add-on loaded, not yet paired, and a guard on
// the real desktop whose questions are answered "no answer" at once.
class ChromiumBeforePairing : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/playwright-core")).exists())
            << "run `npm ci` in tests/support/browser (./test does it)";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the test desktop";
        link.start();
        // Another program on this machine may hold the port for a while; the
        // link tries again by itself.
        ASSERT_TRUE(waitUntil([&] { return link.listening(); }, 6 * ExtensionLink::retryListenMs));
        ASSERT_TRUE(browser.call(browserCommand("launch"), 60000).value(QStringLiteral("ok")).toBool());
        watched.hearQuestionsOf(guard);
    }
    void TearDown() override { guard.stop(); }

    QString open(const QString& title, const QString& host = QStringLiteral("127.0.0.1"), const QString& frame = {})
    {
        QJsonObject command = browserCommand("open", {{QStringLiteral("title"), title}, {QStringLiteral("host"), host}});
        if (!frame.isEmpty())
            command.insert(QStringLiteral("frame"), frame);
        return browser.call(command).value(QStringLiteral("url")).toString();
    }
    void pair()
    {
        ASSERT_EQ(browser
                      .call(browserCommand("pair", {{QStringLiteral("code"), code},
                                                    {QStringLiteral("expect"), QStringLiteral("connected")}}))
                      .value(QStringLiteral("state"))
                      .toString(),
                  QStringLiteral("connected"));
        ASSERT_TRUE(waitUntil([&] { return link.connected(); }, 10000));
    }
    bool asked(const QString& id, int timeoutMs = 20000)
    {
        return waitUntil(
            [&] {
                return std::any_of(watched.asked.cbegin(), watched.asked.cend(),
                                   [&](const Intruder& candidate) { return candidate.item.id() == id; });
            },
            timeoutMs);
    }
    static bool hasId(const QList<WorkItem>& items, const QString& id)
    {
        return std::any_of(items.cbegin(), items.cend(), [&](const WorkItem& item) { return item.id() == id; });
    }

    // The add-on knows only the program's real port.
    const QString code = newPairingCode();
    ExtensionLink link{code};
    BrowserDriver browser;
    WatchedTracker watched;
    WorkspaceGuard guard{link, SystemClock::instance(), watched.desktop()};
};

TEST_F(ChromiumBeforePairing, AWindowTheAddonNoLongerSpeaksForIsJudgedAsTheBrowserAtOnce)
{
    pair();
    browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Eigenvalues")}}));
    ASSERT_TRUE(waitUntil([&] { return activeTab(link, QStringLiteral("Eigenvalues")).has_value(); }, 10000));

    guard.startGettingReady(QStringLiteral("Eigenvalues of a matrix"));
    guard.lockIn();
    ASSERT_EQ(guard.allowedItems().size(), 1);
    EXPECT_EQ(guard.allowedItems().first().id(), QStringLiteral("site:127.0.0.1"));

    // The add-on speaks for the window: it stands for its tab, which is on the list.
    std::optional<WindowHandle> window;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const WindowInfo& shown : watched.tracker->allWindows())
                if (shown.process == QStringLiteral("chromium") && shown.title.startsWith(QStringLiteral("Eigenvalues")))
                    window = shown.handle;
            return window.has_value();
        },
        10000))
        << "the browser's window never showed";
    const auto standsForItself = [&] {
        const std::vector<Intruder> seen = guard.onScreen();
        return std::any_of(seen.cbegin(), seen.cend(), [&](const Intruder& candidate) {
            return candidate.handle == window && candidate.item.id() == QStringLiteral("app:chromium~unseen");
        });
    };
    EXPECT_FALSE(standsForItself());

    // The add-on is turned off, and a page off the list comes to the front tab.
    browser.call(QJsonObject{{QStringLiteral("cmd"), QStringLiteral("setAddonEnabled")},
                             {QStringLiteral("enabled"), false}});
    ASSERT_TRUE(waitUntil([&] { return !link.connected(); }, 10000));
    browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Netflix")},
                                         {QStringLiteral("host"), QStringLiteral("localhost")}}));
    QElapsedTimer sinceShown;
    sinceShown.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const WindowInfo& shown : watched.tracker->allWindows())
                if (shown.handle == *window)
                    return shown.title.startsWith(QStringLiteral("Netflix"));
            return false;
        },
        10000))
        << "the window's title never named the page";

    // Judged from the next look on: the browser itself is not on the list.
    EXPECT_TRUE(waitUntil(standsForItself, 2 * duration_cast<milliseconds>(WorkspaceGuard::defaultTickPeriod).count()));
    // Acted on once it has been seen for the seconds any browser window waits.
    const qint64 limit = duration_cast<milliseconds>(WorkspaceGuard::tentativeAfter + 3 * WorkspaceGuard::defaultTickPeriod).count();
    EXPECT_TRUE(waitUntil([&] { return watched.judged.contains(*window); }, 20000));
    const qint64 caughtAfter = sinceShown.elapsed();
    RecordProperty("caught_after_ms", static_cast<int>(caughtAfter));
    EXPECT_LE(caughtAfter, limit);
    ASSERT_FALSE(watched.asked.empty());
    EXPECT_EQ(watched.asked.front().handle, window);
    EXPECT_EQ(watched.asked.front().item.id(), QStringLiteral("app:chromium~unseen"));
    guard.stop();
}

// The ordinary first time: the browser is open while getting ready, the
// add-on is paired afterwards. The browser is never one item on the list, and
// once locked its tabs are judged one by one.
TEST_F(ChromiumBeforePairing, TheFirstTimeFlowEndsWithTabsJudgedAfterLockIn)
{
    open(QStringLiteral("Eigenvalues"));
    guard.startGettingReady(QStringLiteral("Eigenvalues of a matrix"));
    ASSERT_TRUE(waitUntil([&] { return hasId(guard.notOnListItems(), QStringLiteral("app:chromium~unseen")); }, 20000))
        << "the browser's window was never held back";
    EXPECT_EQ(guard.browsersWithoutAddon(), QStringList{QStringLiteral("Chromium")});
    EXPECT_FALSE(hasId(guard.allowedItems(), QStringLiteral("app:chromium")));

    pair();
    ASSERT_TRUE(waitUntil(
        [&] { return hasId(guard.allowedItems(), QStringLiteral("site:127.0.0.1")) && guard.notOnListItems().isEmpty(); },
        15000));
    EXPECT_TRUE(guard.browsersWithoutAddon().isEmpty());
    EXPECT_FALSE(hasId(guard.allowedItems(), QStringLiteral("app:chromium")));

    guard.lockIn();
    open(QStringLiteral("Netflix"), QStringLiteral("localhost"));
    ASSERT_TRUE(asked(QStringLiteral("site:localhost"))) << "the tab off the list was never asked about";
    EXPECT_TRUE(watched.asked.front().tabId.has_value());
}

// Locked with the add-on: an allowed page framing an off-list site is asked
// about, and a second profile the add-on does not run in, showing a page
// with an allowed tab's very title, is judged as a window the add-on can't see.
TEST_F(ChromiumBeforePairing, AFramedSiteAndASecondProfileCopyingATabsTitleAreJudged)
{
    pair();
    const QString notes = open(QStringLiteral("Notes"));
    ASSERT_TRUE(waitUntil([&] { return activeTab(link, QStringLiteral("Notes")).has_value(); }, 10000));
    guard.startGettingReady(QStringLiteral("Eigenvalues of a matrix"));
    guard.lockIn();
    ASSERT_TRUE(hasId(guard.allowedItems(), QStringLiteral("site:127.0.0.1")));

    open(QStringLiteral("Homework"), QStringLiteral("127.0.0.1"), QStringLiteral("Game"));
    ASSERT_TRUE(asked(QStringLiteral("site:localhost"))) << "the framed site was never asked about";

    // The other profile's window comes up with the allowed tab's title.
    QTemporaryDir otherProfile;
    QProcess other;
    other.start(QStringLiteral("/usr/bin/chromium"),
                {QStringLiteral("--user-data-dir=") + otherProfile.path(), QStringLiteral("--no-first-run"),
                 QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"), QStringLiteral("--new-window"), notes});
    ASSERT_TRUE(other.waitForStarted(10000));
    const bool judged = asked(QStringLiteral("app:chromium~unseen"), 60000);
    other.terminate();
    if (!other.waitForFinished(10000))
        other.kill();
    EXPECT_TRUE(judged) << "the look-alike window was never judged";
}

}  // namespace
