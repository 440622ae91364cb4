// The add-on and the link together, once in Debian's Chromium (the add-on
// loaded unpacked) and once in Debian's Firefox ESR (installed temporarily),
// on the test desktop, driven by tests/support/browser/browser_driver.js.
#include "services/browser/extension_link.h"
#include "services/browser/pairing_code.h"
#include "support/browser_driver.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <iostream>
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

// Something else holding the add-on's port, playing the program's part as far
// as it can without the code: it challenges, and answers with a made-up proof.
class FakeProgram {
public:
    explicit FakeProgram(QString origin)
        : _server(QStringLiteral("not Quorvel"), QWebSocketServer::NonSecureMode), _origin(std::move(origin))
    {
        QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* socket = _server.nextPendingConnection()) {
                // Other add-ons on this machine may find the port too; only
                // the one under test is looked at.
                if (socket->origin() != _origin)
                    continue;
                _addresses << socket->requestUrl().toString();
                QObject::connect(socket, &QWebSocket::textMessageReceived, [this, socket](const QString& text) {
                    _frames << text;
                    socket->sendTextMessage(QStringLiteral(R"({"type":"proof","proof":"%1"})").arg(QString(64, u'0')));
                });
                socket->sendTextMessage(QStringLiteral(R"({"type":"challenge","challenge":"%1"})").arg(QString(64, u'a')));
            }
        });
    }
    bool listen() { return _server.listen(QHostAddress::LocalHost, ExtensionLink::defaultPort); }
    const QStringList& frames() const { return _frames; }
    const QStringList& addresses() const { return _addresses; }

private:
    QWebSocketServer _server;
    const QString _origin;
    QStringList _frames;
    QStringList _addresses;
};

class AddonEndToEnd : public testing::TestWithParam<const char*> {};

TEST_P(AddonEndToEnd, PairsReportsClosesNotifiesAndComesBack)
{
    const QString which = QString::fromLatin1(GetParam());
    const bool firefox = which == QStringLiteral("firefox");
    ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/puppeteer-core")).exists())
        << "run `npm ci` in tests/support/browser (./test does it)";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the test desktop";

    const QString code = newPairingCode();
    LogCapture log;
    BrowserDriver browser;
    const QJsonObject launched = browser.call(browserCommand("launch", {{QStringLiteral("browser"), which}}), 120000);
    ASSERT_TRUE(launched.value(QStringLiteral("ok")).toBool());
    const auto pair = [&](const QString& given, const QString& expected) {
        return browser
            .call(browserCommand("pair", {{QStringLiteral("code"), given}, {QStringLiteral("expect"), expected}}))
            .value(QStringLiteral("state"))
            .toString();
    };

    // Another program on the port first: the add-on answers its challenge,
    // finds its proof wrong, says so, and gives it nothing more: no tab, no
    // hello, and never the code, in the address or in a frame.
    {
        FakeProgram fake(launched.value(QStringLiteral("origin")).toString());
        // Another user of the port on this machine (a test elsewhere) lets go in time.
        ASSERT_TRUE(waitUntil([&] { return fake.listen(); }, 180000));
        EXPECT_EQ(pair(code, QStringLiteral("not-quorvel")), QStringLiteral("not-quorvel"));
        ASSERT_EQ(fake.frames().size(), 1) << fake.frames().join('\n').toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(fake.frames().first().toUtf8()).object();
        EXPECT_EQ(answer.value(QStringLiteral("type")).toString(), QStringLiteral("answer"));
        EXPECT_FALSE(fake.frames().first().contains(code));
        for (const QString& address : fake.addresses())
            EXPECT_FALSE(address.contains(code)) << address.toStdString();
    }

    // The add-on knows only the program's real port.
    auto link = std::make_unique<ExtensionLink>(code);
    link->start();
    ASSERT_TRUE(waitUntil([&] { return link->listening(); }, 180000));
    ASSERT_TRUE(log.contains(QStringLiteral("listening on 127.0.0.1:8756"))) << log.lines().join('\n').toStdString();

    // A mistyped code is turned down and the popup says so; then the right
    // code is pasted into the add-on's popup.
    const QString wrong = code.left(7) + (code.endsWith(u'0') ? u'1' : u'0');
    EXPECT_EQ(pair(wrong, QStringLiteral("wrong-code")), QStringLiteral("wrong-code"));
    EXPECT_FALSE(link->connected());
    QElapsedTimer sincePasted;
    sincePasted.start();
    EXPECT_EQ(pair(code, QStringLiteral("connected")), QStringLiteral("connected"));
    ASSERT_TRUE(waitUntil([&] { return link->connected(); }, 10000));
    // The browser's start with the add-on, then the right code's way from the
    // popup to a proven link.
    const qint64 pairingMs = sincePasted.elapsed();
    const qint64 launchToPairedMs = launched.value(QStringLiteral("launchMs")).toInteger() + pairingMs;
    RecordProperty("launch_to_paired_ms", static_cast<int>(launchToPairedMs));
    std::cout << which.toStdString() << " launch to paired: " << launchToPairedMs << " ms (pairing "
              << pairingMs << " ms)\n";
    EXPECT_TRUE(link->pairedOrigin().startsWith(firefox ? QStringLiteral("moz-extension://")
                                                         : QStringLiteral("chrome-extension://")))
        << link->pairedOrigin().toStdString();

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
    EXPECT_EQ(link->browser(), firefox ? QStringLiteral("Firefox") : QStringLiteral("Chrome"));
    EXPECT_TRUE(tabAt(*link, beta)->active);
    // Each tab says which of the browser's windows it is in, and the add-on
    // runs in the very browser program the link found at the other end.
    EXPECT_NE(tabAt(*link, beta)->windowId, 0);
    EXPECT_TRUE(link->browserProgram().contains(firefox ? QStringLiteral("firefox") : QStringLiteral("chromium")))
        << link->browserProgram().toStdString();

    // A page that frames another site reports that site's frame.
    const QString framing = browser
                                .call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Framing")},
                                                              {QStringLiteral("frame"), QStringLiteral("Game")}}))
                                .value("url")
                                .toString();
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto tab = tabAt(*link, framing);
            return tab && tab->frames.size() == 1 && tab->frames.first().startsWith(QStringLiteral("http://localhost:")) &&
                   tab->frames.first().contains(QStringLiteral("title=Game"));
        },
        10000))
        << (tabAt(*link, framing) ? tabAt(*link, framing)->frames.join(u' ').toStdString() : std::string("no tab"));
    EXPECT_TRUE(tabAt(*link, beta)->frames.isEmpty());

    // A notice shows its text in the named tab.
    const QString text = QStringLiteral("Back to your notes — 25 minutes left");
    link->notice(tabAt(*link, alpha)->id, text);
    EXPECT_EQ(browser.call(browserCommand("noticeText", {{QStringLiteral("url"), alpha}})).value("text").toString(), text);

    // "close" closes the named tab, and the add-on reports it gone.
    link->closeTab(tabAt(*link, beta)->id);
    EXPECT_TRUE(waitUntil([&] { return !tabAt(*link, beta); }, 10000));
    EXPECT_TRUE(browser.call(browserCommand("closed", {{QStringLiteral("url"), beta}})).value("closed").toBool());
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
    EXPECT_TRUE(browser.call(browserCommand("closed", {{QStringLiteral("url"), gamma}})).value("closed").toBool());

    // The program restarts: the add-on comes back by itself within 5 seconds.
    const QString paired = link->pairedOrigin();
    link.reset();
    waitUntil([] { return false; }, 2000);
    link = std::make_unique<ExtensionLink>(code, ExtensionLink::defaultPort, SystemClock::instance(), paired);
    link->start();
    ASSERT_TRUE(waitUntil([&] { return link->listening(); }, 180000));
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

INSTANTIATE_TEST_SUITE_P(Browsers, AddonEndToEnd, testing::Values("chromium", "firefox"),
                         [](const testing::TestParamInfo<const char*>& browser) { return std::string(browser.param); });

}  // namespace
