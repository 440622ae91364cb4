#include "link_fixture.h"

#include "support/event_loop.h"

#include <QSignalSpy>

namespace {

// A link with one add-on connected.
class Messages : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(addon.open(link->port(), code));
        ASSERT_TRUE(waitUntil([this] { return link->connected(); }));
    }

    // Frames are handled in order, so once a later "hello" has landed every
    // frame before it has been handled too.
    void sendThenSettle(const QString& text)
    {
        addon.send(text);
        const QString marker = QStringLiteral("settled-%1").arg(++_settled);
        addon.send(QStringLiteral(R"({"type":"hello","browser":"%1"})").arg(marker));
        ASSERT_TRUE(waitUntil([&] { return link->browser() == marker; }));
    }

    QList<BrowserTab> sendTabs(const QString& tabsJson)
    {
        sendThenSettle(QStringLiteral(R"({"type":"tabs","tabs":%1})").arg(tabsJson));
        return link->tabs();
    }

    AddonPeer addon;

private:
    int _settled = 0;
};

TEST_F(Messages, HelloNamesTheBrowser)
{
    addon.send(QStringLiteral(R"({"type":"hello","browser":"Brave"})"));
    ASSERT_TRUE(waitUntil([this] { return link->browser() == QStringLiteral("Brave"); }));
    EXPECT_TRUE(log.contains(QStringLiteral("[Extension] Brave connected")));

    addon.send(QStringLiteral(R"({"type":"hello"})"));
    ASSERT_TRUE(waitUntil([this] { return link->browser() == QStringLiteral("Browser"); }));
    addon.send(QStringLiteral(R"({"type":"hello","browser":"Chrome"})"));
    addon.send(QStringLiteral(R"({"type":"hello","browser":null})"));
    ASSERT_TRUE(waitUntil([this] { return log.contains(QStringLiteral("[Extension] Browser connected")); }));
    EXPECT_EQ(link->browser(), QStringLiteral("Browser"));
}

TEST_F(Messages, TabsAreReadFieldByField)
{
    const QList<BrowserTab> tabs = sendTabs(QStringLiteral(
        R"([{"id":12.0,"title":"No address","active":true,"audible":true},)"
        R"({"id":7.9,"url":"https://a.example/","title":"A","active":"true"},)"
        R"({"url":null,"active":1},)"
        R"({"id":-3,"url":"https://b.example/","title":null,"active":false},)"
        R"({"id":8,"windowId":3.0,"frames":["https://g.example/a","https://g.example/a","https://h.example/"]}])"));
    const QList<BrowserTab> expected = {
        {12, QString(), QStringLiteral("No address"), true},
        {7, QStringLiteral("https://a.example/"), QStringLiteral("A"), false},
        {0, QString(), QString(), false},
        {-3, QStringLiteral("https://b.example/"), QString(), false},
        {8, QString(), QString(), false, 3, {QStringLiteral("https://g.example/a"), QStringLiteral("https://h.example/")}},
    };
    EXPECT_EQ(tabs, expected);

    sendThenSettle(QStringLiteral(R"({"type":"tabs"})"));
    EXPECT_TRUE(link->tabs().isEmpty()) << "a tabs message without a list empties it";
}

TEST_F(Messages, OtherTypesAreIgnoredQuietly)
{
    sendTabs(QStringLiteral(R"([{"id":1}])"));
    log.clear();
    sendThenSettle(QStringLiteral(R"({"type":"keepalive","tabs":[]})"));
    sendThenSettle(QStringLiteral(R"({"tabs":[]})"));
    sendThenSettle(QStringLiteral(R"({"type":["tabs"],"tabs":[]})"));
    EXPECT_EQ(link->tabs().size(), 1);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("bad message"))) << line.toStdString();
}

TEST_F(Messages, BadFramesLeaveTheListAsItWas)
{
    const QList<BrowserTab> before = sendTabs(QStringLiteral(R"([{"id":5,"url":"https://keep.example/"}])"));
    ASSERT_EQ(before.size(), 1);

    const QString bad[] = {
        QStringLiteral("not json"),
        QStringLiteral("[1,2]"),
        QStringLiteral("42"),
        QStringLiteral(R"("tabs")"),
        QStringLiteral(R"({"type":"tabs","tabs":{"id":1}})"),
        QStringLiteral(R"({"type":"tabs","tabs":"[]"})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"id":1},2]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"id":1},null]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"id":"1"}]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"id":1e300}]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"url":5}]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"title":{}}]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"windowId":"2"}]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"frames":"https://g.example/"}]})"),
        QStringLiteral(R"({"type":"tabs","tabs":[{"frames":[7]}]})"),
        QStringLiteral(R"({"type":"hello","browser":7})"),
        QStringLiteral(R"({"type":"tabs","tabs":[]})") + QString(ExtensionLink::maxMessageChars, u' '),
    };
    for (const QString& frame : bad) {
        log.clear();
        sendThenSettle(frame);
        EXPECT_EQ(link->tabs(), before) << frame.left(60).toStdString();
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Extension] bad message: ")))
            << log.lines().first().toStdString();
    }

    addon.socket().sendBinaryMessage(R"({"type":"tabs","tabs":[]})");
    sendThenSettle(QStringLiteral("{}"));
    EXPECT_EQ(link->tabs(), before) << "a binary frame is not read";
}

TEST_F(Messages, AFrameOfExactlyTheLimitIsRead)
{
    QString frame = QStringLiteral(R"({"type":"tabs","tabs":[{"id":9}]})");
    frame += QString(ExtensionLink::maxMessageChars - frame.size(), u'\n');
    EXPECT_EQ(sendTabs(QStringLiteral("[]")).size(), 0);
    sendThenSettle(frame);
    ASSERT_EQ(link->tabs().size(), 1);
    EXPECT_EQ(link->tabs().first().id, 9);
}

// Beyond the byte limit the socket refuses to buffer the frame and ends the
// connection, so memory stays bounded.
TEST_F(Messages, AFrameTooBigToBufferEndsTheConnection)
{
    sendTabs(QStringLiteral(R"([{"id":1}])"));
    addon.send(QString(qsizetype(ExtensionLink::maxFrameBytes) + 1, u'x'));
    EXPECT_TRUE(addon.waitClosed(20000));
    EXPECT_TRUE(waitUntil([this] { return !link->connected(); }));
    EXPECT_TRUE(link->tabs().isEmpty());
}

TEST_F(Messages, DisconnectEmptiesTheListAtOnce)
{
    sendTabs(QStringLiteral(R"([{"id":1},{"id":2}])"));
    QSignalSpy changed(link.get(), &ExtensionLink::changed);
    addon.socket().close();
    ASSERT_TRUE(waitUntil([this] { return !link->connected(); }));
    EXPECT_TRUE(link->tabs().isEmpty());
    EXPECT_GE(changed.count(), 1);
}

TEST_F(Messages, ANewerAddonReplacesTheCurrentOne)
{
    sendTabs(QStringLiteral(R"([{"id":1}])"));
    AddonPeer newer;
    ASSERT_TRUE(newer.open(link->port(), code));
    ASSERT_TRUE(addon.waitClosed());
    EXPECT_EQ(addon.socket().closeReason(), QStringLiteral("replaced"));

    newer.send(QStringLiteral(R"({"type":"tabs","tabs":[{"id":2}]})"));
    ASSERT_TRUE(waitUntil([this] { return !link->tabs().isEmpty() && link->tabs().first().id == 2; }));
    // Let the old socket's end reach the server before looking.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(link->connected());
    ASSERT_EQ(link->tabs().size(), 1);

    link->closeTab(2);
    ASSERT_TRUE(waitUntil([&] { return !newer.received().isEmpty(); }));
    EXPECT_TRUE(addon.received().isEmpty());
}

TEST_F(Messages, CloseAndNoticeAreSentWithTheirKeysInOrder)
{
    link->closeTab(7);
    link->notice(7, QStringLiteral("Back to \"work\" ✓"));
    ASSERT_TRUE(waitUntil([this] { return addon.received().size() == 2; }));
    EXPECT_EQ(addon.received()[0], QStringLiteral(R"({"type":"close","tabId":7})"));
    EXPECT_EQ(addon.received()[1],
              QStringLiteral(R"({"type":"notice","tabId":7,"text":"Back to \"work\" ✓","seconds":6})"));
}

TEST(ExtensionLinkAlone, SendingWithNobodyConnectedDoesNothing)
{
    LogCapture log;
    ExtensionLink link(QStringLiteral("12345678"), 0);
    link.closeTab(3);
    link.notice(3, QStringLiteral("x"));
    link.start();
    link.closeTab(3);
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(log.lines().size(), 1) << "only the listening line";
}

// The code pairs the add-on; it must never reach the console, whatever
// happens on the link: wrong and right answers, lockouts, bad frames, drops.
TEST(ExtensionLinkSecrecy, ThePairingCodeNeverReachesALogLine)
{
    static QStringList qtMessages;
    qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { qtMessages.append(text); });

    const QString secret = QStringLiteral("73910264");
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    LogCapture log;
    {
        ExtensionLink link(secret, 0, clock);
        link.setPeerCheck(letThisProgramIn);
        link.start();
        const QByteArray host = "127.0.0.1:" + QByteArray::number(link.port());
        AddonPeer addon;
        ASSERT_TRUE(addon.open(link.port(), secret));
        addon.send(QStringLiteral(R"({"type":"hello","browser":"Chrome"})"));
        addon.send(QStringLiteral("{broken"));
        addon.send(QStringLiteral(R"({"type":"tabs","tabs":[{"id":"%1"}]})").arg(secret));
        addon.socket().sendBinaryMessage(secret.toLatin1());
        AddonPeer second;
        ASSERT_TRUE(second.open(link.port(), secret));
        exchangeBytes(link.port(), {"GET / HTTP/1.1\r\nHost: " + host + "\r\nHost: x\r\n\r\n"});
        exchange(link.port(), RawRequest{"/", host, QByteArray("https://a.example"), true});
        // A handshake the WebSocket server itself turns down.
        exchangeBytes(link.port(), {"GET / HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + extensionOrigin.toLatin1() +
                                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n"});
        for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout + 1; ++i) {
            AddonPeer wrong(firefoxOrigin);
            wrong.open(link.port(), secret.left(7) + u'0');
        }
        exchange(link.port(), RawRequest{"/", host, std::nullopt, false});
        link.closeTab(1);
        second.socket().abort();
        waitUntil([&] { return !link.connected(); });
    }
    qInstallMessageHandler(previous);

    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& line : log.lines() + qtMessages) {
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
    for (const QString& line : log.lines())
        EXPECT_TRUE(line.startsWith(QStringLiteral("[Extension] "))) << line.toStdString();
}

}  // namespace
