// The add-on and the link together: Debian's Chromium on the test desktop with
// the add-on loaded unpacked, driven by tests/browser/e2e/browser_driver.js.
#include "browser/browser_driver.h"
#include "services/browser/extension_link.h"
#include "services/browser/pairing_code.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::optional<BrowserTab> tabAt(const ExtensionLink& link, const QString& url)
{
    for (const BrowserTab& tab : link.tabs()) {
        if (tab.url == url)
            return tab;
    }
    return std::nullopt;
}

TEST(AddonEndToEnd, PairsReportsClosesNotifiesAndComesBack)
{
    ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/playwright-core")).exists())
        << "run `npm ci` in tests/browser (./test does it)";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the test desktop";

    const QString code = newPairingCode();
    LogCapture log;
    // The add-on knows only the program's real port.
    auto link = std::make_unique<ExtensionLink>(code);
    link->start();
    ASSERT_TRUE(log.contains(QStringLiteral("listening on 127.0.0.1:8756"))) << log.lines().join('\n').toStdString();

    BrowserDriver browser;
    ASSERT_TRUE(browser.call(browserCommand("launch"), 60000).value(QStringLiteral("ok")).toBool());

    // A mistyped code is turned down and the popup says so; then the right
    // code is pasted into the add-on's popup.
    const QString wrong = code.left(7) + (code.endsWith(u'0') ? u'1' : u'0');
    const auto pair = [&](const QString& given, const QString& expected) {
        return browser
            .call(browserCommand("pair", {{QStringLiteral("code"), given}, {QStringLiteral("expect"), expected}}))
            .value(QStringLiteral("state"))
            .toString();
    };
    EXPECT_EQ(pair(wrong, QStringLiteral("wrong-code")), QStringLiteral("wrong-code"));
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(pair(code, QStringLiteral("connected")), QStringLiteral("connected"));
    ASSERT_TRUE(waitUntil([&] { return link->connected(); }, 10000));

    // Tabs opened afterwards reach the link.
    const QString alpha =
        browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Alpha")}})).value("url").toString();
    const QString beta =
        browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Beta")}})).value("url").toString();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto a = tabAt(*link, alpha);
            const auto b = tabAt(*link, beta);
            return a && b && a->title == QStringLiteral("Alpha") && b->title == QStringLiteral("Beta");
        },
        10000));
    EXPECT_EQ(link->browser(), QStringLiteral("Chrome"));
    EXPECT_TRUE(tabAt(*link, beta)->active);

    // A notice shows its text in the named tab.
    const QString text = QStringLiteral("Back to your notes — 25 minutes left");
    link->notice(tabAt(*link, alpha)->id, text);
    EXPECT_EQ(browser.call(browserCommand("noticeText", {{QStringLiteral("url"), alpha}})).value("text").toString(), text);

    // "close" closes the named tab, and the add-on reports it gone.
    link->closeTab(tabAt(*link, beta)->id);
    EXPECT_TRUE(waitUntil([&] { return !tabAt(*link, beta); }, 10000));
    EXPECT_FALSE(browser.call(browserCommand("isOpen", {{QStringLiteral("url"), beta}})).value("open").toBool());
    EXPECT_TRUE(tabAt(*link, alpha));

    // What the guard sends when it puts a tab away: a notice, then the close
    // at once. The tab goes, and the user still reads why, in the tab that
    // takes its place.
    const QString gamma =
        browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Gamma")}})).value("url").toString();
    ASSERT_TRUE(waitUntil([&] { return tabAt(*link, gamma) && tabAt(*link, gamma)->active; }, 10000));
    const QString why = QStringLiteral("Quorvel closed this — not part of this work.");
    link->notice(tabAt(*link, gamma)->id, why);
    link->closeTab(tabAt(*link, gamma)->id);
    EXPECT_TRUE(waitUntil([&] { return !tabAt(*link, gamma); }, 10000));
    const QJsonObject seen = browser.call(browserCommand("visibleNotice", {{QStringLiteral("text"), why}}));
    EXPECT_EQ(seen.value("text").toString(), why);
    EXPECT_NE(seen.value("url").toString(), gamma);
    EXPECT_FALSE(browser.call(browserCommand("isOpen", {{QStringLiteral("url"), gamma}})).value("open").toBool());

    // The program restarts: the add-on comes back by itself within 5 seconds.
    link.reset();
    waitUntil([] { return false; }, 2000);
    link = std::make_unique<ExtensionLink>(code);
    link->start();
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    ASSERT_TRUE(waitUntil([&] { return link->connected(); }, 10000));
    const qint64 reconnectMs = sinceRestart.elapsed();
    EXPECT_LT(reconnectMs, 5000);
    RecordProperty("reconnect_ms", static_cast<int>(reconnectMs));
    EXPECT_TRUE(waitUntil([&] { return tabAt(*link, alpha).has_value(); }, 5000));

    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(code)) << line.toStdString();
}

}  // namespace
