#include "browser/link_fixture.h"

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
        const HttpAnswer answer = exchange(link->port(), RawRequest{codeTarget(code), c.host, std::nullopt, false});
        EXPECT_EQ(answer.status, c.status) << c.host.value_or("(no host)").toStdString();
    }
}

TEST_F(Requests, OnlyAnExtensionMayUpgradeAndNoWebPageIsAnswered)
{
    struct OriginCase {
        std::optional<QByteArray> origin;
        bool upgrade;
        int status;
    };
    const OriginCase cases[] = {
        {extensionOrigin.toLatin1(), true, 101},
        {QByteArray("https://example.com"), true, 403},
        {QByteArray("null"), true, 403},
        {std::nullopt, true, 403},
        {QByteArray("chrome-extension:/x"), true, 403},
        {std::nullopt, false, 200},
        {extensionOrigin.toLatin1(), false, 200},
        {QByteArray("https://example.com"), false, 403},
        {QByteArray("null"), false, 403},
    };
    for (const OriginCase& c : cases) {
        const HttpAnswer answer = exchange(link->port(), RawRequest{codeTarget(code), hostHere(), c.origin, c.upgrade});
        EXPECT_EQ(answer.status, c.status) << c.origin.value_or("(no origin)").toStdString() << " upgrade "
                                           << c.upgrade;
    }
}

TEST_F(Requests, PlainAnswerIsJson)
{
    const HttpAnswer answer = plainRequest(code);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"quorvel":true})");
    EXPECT_TRUE(answer.head.toLower().contains("content-type: application/json; charset=utf-8"));
}

TEST_F(Requests, RefusalsBeforeTheCodeCheckNeverLockOut)
{
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(exchange(link->port(), RawRequest{codeTarget(QStringLiteral("0")), "evil:1", std::nullopt, false})
                      .status,
                  403);
        EXPECT_EQ(exchange(link->port(),
                           RawRequest{codeTarget(QStringLiteral("0")), hostHere(), QByteArray("https://a.b"), false})
                      .status,
                  403);
    }
    EXPECT_EQ(plainRequest(code).status, 200);
}

// A page cannot set Origin or fetch metadata, but a no-cors request to the
// loopback port reaches it with the right Host and no Origin at all.
TEST_F(Requests, RequestsAWebPageMadeAreRefusedAndNeverCounted)
{
    struct PageCase {
        QList<QByteArray> headers;
        bool upgrade;
    };
    const PageCase cases[] = {
        {{"Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: no-cors"}, false},
        {{"Sec-Fetch-Site: cross-site"}, false},
        {{"Sec-Fetch-Site: same-site"}, false},
        {{"Sec-Fetch-Site: same-origin", "Sec-Fetch-Mode: cors"}, false},
        {{"Sec-Fetch-Mode: no-cors"}, false},
        {{"sec-fetch-site: Cross-Site"}, true},
    };
    for (int round = 0; round < 20; ++round) {
        for (const PageCase& c : cases) {
            const QByteArray wrong = QByteArray::number(round);
            const HttpAnswer answer = exchange(
                link->port(), RawRequest{codeTarget(QString::fromLatin1(wrong)), hostHere(), std::nullopt, c.upgrade,
                                         c.headers});
            EXPECT_EQ(answer.status, 403) << c.headers.join(", ").toStdString();
        }
    }

    // The add-on's own requests, marked by the browser or not, still pair.
    const QList<QByteArray> addonMarks = {"Sec-Fetch-Site: none", "Sec-Fetch-Mode: websocket"};
    EXPECT_EQ(exchange(link->port(), RawRequest{codeTarget(code), hostHere(), std::nullopt, false, addonMarks}).status,
              200);
    EXPECT_EQ(exchange(link->port(), RawRequest{codeTarget(code), hostHere(), extensionOrigin.toLatin1(), true,
                                                {"Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: websocket"}})
                  .status,
              101);
    AddonPeer addon;
    EXPECT_TRUE(addon.open(link->port(), code));
    EXPECT_TRUE(link->connected());
    EXPECT_EQ(plainRequest(code).status, 200) << "a plain probe without those headers is answered as before";
}

TEST_F(Requests, TenWrongCodesLockEveryoneOutForAMinute)
{
    for (int i = 1; i <= ExtensionLink::wrongCodesBeforeLockout; ++i)
        EXPECT_EQ(plainRequest(QStringLiteral("00000000")).status, 403) << "wrong code " << i;

    EXPECT_EQ(plainRequest(code).status, 429);
    AddonPeer early;
    EXPECT_FALSE(early.open(link->port(), code));
    clock.advanceSecs(ExtensionLink::lockoutSeconds - 1);
    EXPECT_EQ(plainRequest(code).status, 429);
    // Refusals for host or origin still come first.
    EXPECT_EQ(exchange(link->port(), RawRequest{codeTarget(code), "evil:1", std::nullopt, false}).status, 403);

    clock.advanceSecs(1);
    AddonPeer peer;
    EXPECT_TRUE(peer.open(link->port(), code));
    EXPECT_TRUE(link->connected());
}

TEST_F(Requests, CountingStartsAgainAfterARightCodeAndAfterALockout)
{
    for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout - 1; ++i)
        plainRequest(QStringLiteral("1"));
    EXPECT_EQ(plainRequest(code).status, 200);
    for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout - 1; ++i)
        EXPECT_EQ(plainRequest(QString()).status, 403);
    EXPECT_EQ(plainRequest(code).status, 200) << "nine wrong codes after a right one do not lock";

    for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout; ++i)
        plainRequest(QStringLiteral("1"));
    clock.advanceSecs(ExtensionLink::lockoutSeconds);
    EXPECT_EQ(plainRequest(QStringLiteral("1")).status, 403) << "the first wrong code after a lockout counts as one";
    EXPECT_EQ(plainRequest(code).status, 200);
}

TEST_F(Requests, RequestsWithoutACodeCountAsWrong)
{
    for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout; ++i)
        EXPECT_EQ(exchange(link->port(), RawRequest{"/", hostHere(), std::nullopt, false}).status, 403);
    EXPECT_EQ(plainRequest(code).status, 429);
}

TEST_F(Requests, MalformedHeadsAreAnsweredBadRequestWithoutCounting)
{
    const QByteArray host = "Host: " + hostHere() + "\r\n";
    const QList<QByteArray> heads = {
        "NONSENSE\r\n\r\n",
        "GET /?code=1 HTTP/1.1\r\n" + host + host + "\r\n",
        "GET /?code=1 HTTP/1.1\r\nX: " + QByteArray(maxRequestHeadBytes, 'x') + "\r\n\r\n",
    };
    for (int round = 0; round < 4; ++round) {
        for (const QByteArray& head : heads)
            EXPECT_EQ(exchangeBytes(link->port(), {head}).status, 400);
    }
    EXPECT_EQ(plainRequest(code).status, 200);
}

TEST_F(Requests, AHeadArrivingInPiecesIsReadWhole)
{
    const QByteArray request = RawRequest{codeTarget(code), hostHere(), std::nullopt, false}.bytes();
    EXPECT_EQ(exchangeBytes(link->port(), {request.first(9), request.sliced(9, 20), request.sliced(29)}).status, 200);
}

TEST(ExtensionLinkStart, ListensOnceAndSaysWhere)
{
    LogCapture log;
    ExtensionLink link(QStringLiteral("12345678"), 0);
    link.start();
    const quint16 port = link.port();
    // Port 0 lets the system choose, so listening again could land on another port. An unchanged
    // port and a single log line show that the second call did nothing.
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
    // Takes a free port chosen by the system and keeps it, so the link is certain to find that
    // number in use.
    ASSERT_TRUE(squatter->listen(QHostAddress::LocalHost, 0));
    const quint16 port = squatter->serverPort();
    LogCapture log;
    ExtensionLink link(QStringLiteral("12345678"), port);
    int changes = 0;
    // Connected before start(), because the failure to listen is signalled during that call.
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
    // The timer is found by its object name, so renaming it in the link breaks this test.
    auto* retry = link.findChild<QTimer*>(QStringLiteral("retryListen"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(retry->interval(), ExtensionLink::retryListenMs);

    // Still taken: nothing new to tell.
    link.start();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.lines().size(), 1);

    squatter.reset();
    // Setting the interval of a running timer restarts it with the new value, so the test need not
    // sit out the real retry time.
    retry->setInterval(1);
    EXPECT_TRUE(waitUntil([&] { return link.listening(); }));
    EXPECT_EQ(link.port(), port);
    EXPECT_TRUE(link.problem().isEmpty());
    // One change for the failure and one for the recovery; the repeated failure in between added
    // none.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("listening on 127.0.0.1:%1").arg(port)));
    // Once the port is taken the timer is gone altogether, not just stopped.
    EXPECT_EQ(link.findChild<QTimer*>(QStringLiteral("retryListen")), nullptr);
}

}  // namespace
