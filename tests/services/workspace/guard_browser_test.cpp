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

TEST(GuardWithChromium, AWindowTheAddonNoLongerSpeaksForIsJudgedAsTheBrowserAtOnce)
{
    ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/playwright-core")).exists())
        << "run `npm ci` in tests/support/browser (./test does it)";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the test desktop";

    // The add-on knows only the program's real port.
    const QString code = newPairingCode();
    ExtensionLink link(code);
    link.start();
    // Another program on this machine may hold the port for a while; the
    // link tries again by itself.
    ASSERT_TRUE(waitUntil([&] { return link.listening(); }, 6 * ExtensionLink::retryListenMs));
    BrowserDriver browser;
    ASSERT_TRUE(browser.call(browserCommand("launch"), 60000).value(QStringLiteral("ok")).toBool());
    ASSERT_EQ(browser
                  .call(browserCommand("pair", {{QStringLiteral("code"), code},
                                                {QStringLiteral("expect"), QStringLiteral("connected")}}))
                  .value(QStringLiteral("state"))
                  .toString(),
              QStringLiteral("connected"));
    ASSERT_TRUE(waitUntil([&] { return link.connected(); }, 10000));
    browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Eigenvalues")}}));
    ASSERT_TRUE(waitUntil([&] { return activeTab(link, QStringLiteral("Eigenvalues")).has_value(); }, 10000));

    WatchedTracker watched;
    WorkspaceGuard guard(link, SystemClock::instance(), watched.desktop());
    watched.hearQuestionsOf(guard);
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

}  // namespace
