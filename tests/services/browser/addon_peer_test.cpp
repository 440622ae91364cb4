// Only a browser can be the add-on: the link asks the kernel who is at the
// other end of each connection that wants to become the add-on's link.
#include "services/browser/addon_identity.h"
#include "services/browser/addon_peer_check.h"
#include "services/browser/extension_link.h"
#include "services/browser/loopback_peer.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/stand_in_addon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

const QString addonOrigin = QStringLiteral("chrome-extension://") + AddonIdentity::chromiumId;
const QString code = QStringLiteral("40817263");

QString thisProgram()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

TEST(LoopbackPeer, TheKernelNamesTheProcessAtEachEndOfALoopbackConnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState && server.hasPendingConnections(); }));

    QElapsedTimer lookup;
    lookup.start();
    const std::optional<LoopbackPeer> peer = loopbackPeer(client.localPort(), server.serverPort());
    // What one accepted connection costs the event loop, for the record.
    RecordProperty("lookup_us", static_cast<int>(lookup.nsecsElapsed() / 1000));
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(peer->program, thisProgram());
    const std::optional<LoopbackPeer> holder = portHolder(server.serverPort());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, QCoreApplication::applicationPid());

    const quint16 port = server.serverPort();
    client.abort();
    server.close();
    EXPECT_FALSE(portHolder(port));
    EXPECT_FALSE(loopbackPeer(1, port));
}

// A local program that knows the pairing code, claiming an add-on's origin;
// what the kernel names as its program decides.
TEST(AddonPeerCheck, OnlyABrowserOfTheOriginsFamilyGetsToPair)
{
    struct Case {
        const char* name;
        const char* program;
        QString origin;
        const char* refusal;  // nullptr: let through
    } cases[] = {
        {"a script is no browser", "python3", addonOrigin, "it is not a Chromium-family browser"},
        {"a Chromium program with another add-on's id", "chromium",
         QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop"),
         "its origin chrome-extension://abcdefghijklmnopabcdefghijklmnop is not Quorvel's add-on"},
        {"a Chromium program claiming Firefox's add-on", "chromium",
         QStringLiteral("moz-extension://2f1c6e0a-7b3d-4c5e-9a8b-1d2e3f405162"), "it is not a Firefox browser"},
        {"a Chromium program with the add-on's id", "chromium", addonOrigin, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ExtensionLink link(code, 0);
        link.start();
        QSignalSpy refused(&link, &ExtensionLink::peerRefused);
        StandInAddon standIn(QString::fromUtf8(c.program));
        ASSERT_FALSE(standIn.program().isEmpty());

        const int status = standIn.connect(link.port(), code, c.origin);
        if (c.refusal) {
            EXPECT_EQ(status, 403);
            ASSERT_EQ(refused.size(), 1);
            const QString who = refused.first().first().toString();
            EXPECT_TRUE(who.contains(QStringLiteral("process %1").arg(standIn.pid()))) << who.toStdString();
            EXPECT_TRUE(who.contains(standIn.program())) << who.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("[Extension] refused ") + who + QStringLiteral(" as the add-on: ") +
                                     QString::fromUtf8(c.refusal)))
                << log.lines().join(u'\n').toStdString();
            EXPECT_FALSE(link.connected());
        } else {
            EXPECT_EQ(status, 101);
            EXPECT_TRUE(standIn.paired());
            ASSERT_TRUE(waitUntil([&] { return link.connected() && link.browser() == QLatin1String("Chrome"); }));
            EXPECT_EQ(link.browserProgram(), standIn.program());
            EXPECT_TRUE(refused.isEmpty());
        }
    }
}

// An add-on of one family saying it runs in the other would have the guard
// trust it with windows it cannot see.
TEST(AddonPeerCheck, AHelloNamingAnotherFamilyEndsTheLink)
{
    EXPECT_TRUE(helloFitsOrigin(addonOrigin, QStringLiteral("Chrome")));
    EXPECT_TRUE(helloFitsOrigin(addonOrigin, QStringLiteral("Brave")));
    EXPECT_FALSE(helloFitsOrigin(addonOrigin, QStringLiteral("Firefox")));
    const QString firefox = QStringLiteral("moz-extension://2f1c6e0a-7b3d-4c5e-9a8b-1d2e3f405162");
    EXPECT_TRUE(helloFitsOrigin(firefox, QStringLiteral("Firefox")));
    EXPECT_FALSE(helloFitsOrigin(firefox, QStringLiteral("Chrome")));

    LogCapture log;
    ExtensionLink link(code, 0);
    link.start();
    StandInAddon standIn(QStringLiteral("firefox-esr"));
    ASSERT_EQ(standIn.connect(link.port(), code, firefox), 101);
    ASSERT_TRUE(standIn.paired());
    // The stand-in says hello as Chrome.
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("saying it runs in Chrome")); }));
    EXPECT_TRUE(waitUntil([&] { return !link.connected(); }));
    EXPECT_TRUE(link.browser().isEmpty());
}

// Another program on the port: the user is told which, where the system says.
TEST(AddonPeerCheck, AHeldPortNamesWhatHoldsIt)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    LogCapture log;
    ExtensionLink link(code, holder.serverPort());
    link.start();
    EXPECT_FALSE(link.listening());
    const QString expected = QStringLiteral("another program is using port %1 (%2 (process %3, %4))")
                                 .arg(holder.serverPort())
                                 .arg(QFileInfo(thisProgram()).fileName())
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(thisProgram());
    EXPECT_TRUE(link.problem().contains(expected)) << link.problem().toStdString();
}

}  // namespace
