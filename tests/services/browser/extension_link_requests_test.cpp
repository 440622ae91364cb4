#include "link_fixture.h"

#include "services/browser/request_head.h"
#include "support/event_loop.h"

#include <QTcpServer>
#include <QTimer>

namespace {

using Requests = LinkFixture;

TEST_F(Requests, HostMustNameThisLoopbackPort)
{
    const QByteArray port = QByteArray::number(link->port());
    const QByteArray otherPort = QByteArray::number(link->port() + 1);
    struct HostCase {
        std::optional<QByteArray> host;
        int status;
    };
    const HostCase cases[] = {
        {"127.0.0.1:" + port, 200},      {"localhost:" + port, 200}, {"LocalHost:" + port, 200},
        {"[::1]:" + port, 403},          {"example.com:" + port, 403}, {"127.0.0.1:" + otherPort, 403},
        {QByteArray("127.0.0.1"), 403},  {std::nullopt, 403},
    };
    for (const HostCase& c : cases) {
        const HttpAnswer answer = exchange(link->port(), RawRequest{"/", c.host, std::nullopt, false});
        EXPECT_EQ(answer.status, c.status) << c.host.value_or("(no host)").toStdString();
    }
}

TEST_F(Requests, OnlyAnExtensionOfEitherFamilyMayUpgradeAndNoWebPageIsAnswered)
{
    struct OriginCase {
        std::optional<QByteArray> origin;
        bool upgrade;
        int status;
    };
    const OriginCase cases[] = {
        {extensionOrigin.toLatin1(), true, 101},
        {firefoxOrigin.toLatin1(), true, 101},
        {QByteArray("https://example.com"), true, 403},
        {QByteArray("null"), true, 403},
        {std::nullopt, true, 403},
        {QByteArray("chrome-extension:/x"), true, 403},
        {QByteArray("moz-extension://"), true, 403},
        {QByteArray("moz-extension:x"), true, 403},
        {std::nullopt, false, 200},
        {extensionOrigin.toLatin1(), false, 200},
        {firefoxOrigin.toLatin1(), false, 200},
        {QByteArray("https://example.com"), false, 403},
        {QByteArray("null"), false, 403},
    };
    for (const OriginCase& c : cases) {
        const HttpAnswer answer = exchange(link->port(), RawRequest{"/", hostHere(), c.origin, c.upgrade});
        EXPECT_EQ(answer.status, c.status) << c.origin.value_or("(no origin)").toStdString() << " upgrade "
                                           << c.upgrade;
    }
}

// The plain check tells that Quorvel is here and nothing else: no code is
// asked for, and none given changes the answer.
TEST_F(Requests, PlainAnswerIsJsonAndTheSameForEveryone)
{
    for (const QByteArray& target : {QByteArray("/"), QByteArray("/?code=") + code.toLatin1(), QByteArray("/?code=1")}) {
        const HttpAnswer answer = exchange(link->port(), RawRequest{target, hostHere(), std::nullopt, false});
        EXPECT_EQ(answer.status, 200) << target.toStdString();
        EXPECT_EQ(answer.body, R"({"quorvel":true})");
        EXPECT_TRUE(answer.head.toLower().contains("content-type: application/json; charset=utf-8"));
    }
}

// The header sets the two browsers really send: the add-on's own requests
// pass; a page's, from either browser, are refused. A page cannot set Origin
// or fetch metadata, but a no-cors request or a navigation reaches the port
// with the right Host and no Origin at all. None of them ever counts against
// an add-on that pairs afterwards.
TEST_F(Requests, BrowsersHeaderSetsAddOnsPassAndPagesAreRefusedUncounted)
{
    struct HeaderCase {
        const char* what;
        std::optional<QByteArray> origin;
        QList<QByteArray> headers;
        bool upgrade;
        int status;
    };
    const QByteArray chromium = extensionOrigin.toLatin1();
    const QByteArray firefox = firefoxOrigin.toLatin1();
    const QByteArray page = "http://127.0.0.1:3000";
    const HeaderCase cases[] = {
        {"Chromium add-on WebSocket", chromium, {"Sec-Fetch-Site: none", "Sec-Fetch-Mode: websocket"}, true, 101},
        {"Chromium add-on check", chromium, {"Sec-Fetch-Site: none", "Sec-Fetch-Mode: cors"}, false, 200},
        {"Firefox add-on WebSocket", firefox, {"Sec-Fetch-Site: same-origin", "Sec-Fetch-Mode: websocket"}, true, 101},
        {"Firefox add-on check", std::nullopt, {"Sec-Fetch-Site: same-origin", "Sec-Fetch-Mode: cors"}, false, 200},
        {"Chromium page fetch", page, {"Sec-Fetch-Site: same-site", "Sec-Fetch-Mode: cors"}, false, 403},
        {"Chromium page WebSocket", page, {"Sec-Fetch-Site: same-site", "Sec-Fetch-Mode: websocket"}, true, 403},
        {"Chromium page image", std::nullopt, {"Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: no-cors"}, false, 403},
        {"Firefox page fetch", QByteArray("https://example.com"), {"Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: cors"},
         false, 403},
        {"Firefox page WebSocket", QByteArray("https://example.com"),
         {"Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: websocket"}, true, 403},
        {"Firefox page link", std::nullopt, {"Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: navigate"}, false, 403},
        {"Firefox page image", std::nullopt, {"Sec-Fetch-Site: same-site", "Sec-Fetch-Mode: no-cors"}, false, 403},
        {"same-origin without cors", std::nullopt, {"Sec-Fetch-Site: same-origin", "Sec-Fetch-Mode: no-cors"}, false,
         403},
        {"upgrade marked by nothing", std::nullopt, {"sec-fetch-site: Cross-Site"}, true, 403},
    };
    for (int round = 0; round < 2 * ExtensionLink::wrongCodesBeforeLockout; ++round) {
        for (const HeaderCase& c : cases) {
            const HttpAnswer answer =
                exchange(link->port(), RawRequest{"/", hostHere(), c.origin, c.upgrade, c.headers});
            EXPECT_EQ(answer.status, c.status) << c.what;
        }
    }
    AddonPeer addon(firefoxOrigin);
    EXPECT_TRUE(addon.open(link->port(), code));
    EXPECT_TRUE(link->connected());
}

TEST_F(Requests, MalformedHeadsAreAnsweredBadRequest)
{
    const QByteArray host = "Host: " + hostHere() + "\r\n";
    const QList<QByteArray> heads = {
        "NONSENSE\r\n\r\n",
        "GET / HTTP/1.1\r\n" + host + host + "\r\n",
        "GET / HTTP/1.1\r\nX: " + QByteArray(maxRequestHeadBytes, 'x') + "\r\n\r\n",
    };
    for (int round = 0; round < 4; ++round) {
        for (const QByteArray& head : heads)
            EXPECT_EQ(exchangeBytes(link->port(), {head}).status, 400);
    }
    EXPECT_EQ(plainRequest().status, 200);
}

TEST_F(Requests, AHeadArrivingInPiecesIsReadWhole)
{
    const QByteArray request = RawRequest{"/", hostHere(), std::nullopt, false}.bytes();
    EXPECT_EQ(exchangeBytes(link->port(), {request.first(9), request.sliced(9, 20), request.sliced(29)}).status, 200);
}

TEST(ExtensionLinkStart, ListensOnceAndSaysWhere)
{
    LogCapture log;
    ExtensionLink link(QStringLiteral("12345678"), 0);
    link.start();
    const quint16 port = link.port();
    link.start();
    EXPECT_EQ(link.port(), port);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[Extension] listening on 127.0.0.1:%1").arg(port)});
}

// Another program on the add-on's port: the user is told why the add-on
// cannot connect, the link runs on without a server, and it takes the port
// once it is free.
TEST(ExtensionLinkStart, ABusyPortIsToldAndTheLinkTakesItOnceItIsFree)
{
    auto squatter = std::make_unique<QTcpServer>();
    ASSERT_TRUE(squatter->listen(QHostAddress::LocalHost, 0));
    const quint16 port = squatter->serverPort();
    LogCapture log;
    ExtensionLink link(QStringLiteral("12345678"), port);
    int changes = 0;
    QObject::connect(&link, &ExtensionLink::changed, [&] { ++changes; });

    link.start();
    EXPECT_FALSE(link.listening());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Extension] could not listen on 127.0.0.1:%1 (").arg(port)))
        << log.lines().first().toStdString();
    EXPECT_TRUE(link.problem().contains(QStringLiteral("another program is using port %1").arg(port)))
        << link.problem().toStdString();
    EXPECT_EQ(changes, 1);
    link.closeTab(1);
    EXPECT_FALSE(link.connected());
    auto* retry = link.findChild<QTimer*>(QStringLiteral("retryListen"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(retry->interval(), ExtensionLink::retryListenMs);

    // Still taken: nothing new to tell.
    link.start();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.lines().size(), 1);

    squatter.reset();
    retry->setInterval(1);
    EXPECT_TRUE(waitUntil([&] { return link.listening(); }));
    EXPECT_EQ(link.port(), port);
    EXPECT_TRUE(link.problem().isEmpty());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("listening on 127.0.0.1:%1").arg(port)));
    EXPECT_EQ(link.findChild<QTimer*>(QStringLiteral("retryListen")), nullptr);
}

}  // namespace
