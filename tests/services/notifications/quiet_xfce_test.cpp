#include "quiet_world.h"
#include "server_on_bus.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");
const QString notifyd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd");

// The settings daemon and xfce4-notifyd on a bus of their own, with a fresh
// xfconf store, on the test's X display.
class QuietXfce : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(servers.start(xfconfd, {}, QStringLiteral("org.xfce.Xfconf")));
        ASSERT_TRUE(servers.start(notifyd, {}, QStringLiteral("org.freedesktop.Notifications")));
        other = bus.connect(QStringLiteral("other-program"));
    }

    QDBusMessage xfconf(const QString& method)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                           QStringLiteral("org.xfce.Xfconf"), method);
        call << QStringLiteral("xfce4-notifyd") << QStringLiteral("/do-not-disturb");
        return call;
    }
    // "true", "false", or empty while the property is not set.
    QString doNotDisturb()
    {
        const QDBusMessage reply = other.call(xfconf(QStringLiteral("GetProperty")), QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QString();
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool() ? QStringLiteral("true")
                                                                                         : QStringLiteral("false");
    }
    void setDoNotDisturb(bool on)
    {
        QDBusMessage call = xfconf(QStringLiteral("SetProperty"));
        call << QVariant::fromValue(QDBusVariant(on));
        other.call(call, QDBus::Block, 5000);
    }
    static QString treeText()
    {
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        tree.waitForFinished(5000);
        return QString::fromUtf8(tree.readAllStandardOutput());
    }
    // The notification bubbles on screen: the server's windows but its
    // 10 × 10 leader.
    static int bubbles()
    {
        static const QRegularExpression window(
            QStringLiteral("\\(\"xfce4-notifyd\" \"Xfce4-notifyd\"\\)\\s+(\\d+)x(\\d+)"));
        int count = 0;
        for (const QRegularExpressionMatch& match : window.globalMatch(treeText()))
            count += match.captured(1).toInt() > 10 ? 1 : 0;
        return count;
    }

    PrivateBus bus;
    ServerOnBus servers{bus};
    QDBusConnection other{QString()};
};

} // namespace

TEST_F(QuietXfce, OnlyCriticalOnesShowWhileLockedAndTheUnsetSwitchIsUnsetAgain)
{
    ASSERT_EQ(doNotDisturb(), QString());
    QuietWorld world(bus.connect(QStringLiteral("program")));
    EXPECT_EQ(world.quiet->serverName(), QStringLiteral("Xfce Notify Daemon"));

    world.lockIn();
    EXPECT_EQ(doNotDisturb(), QStringLiteral("true"));
    ASSERT_NE(notifyAsAnotherProgram(other, QStringLiteral("Chat while locked")), 0u);
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(bubbles(), 0) << "a normal notification shows while locked";
    // Quorvel's own notices go out as critical, which get through.
    EXPECT_TRUE(world.quiet->noticesCritical());
    ASSERT_NE(notifyAsAnotherProgram(other, QStringLiteral("Alarm while locked"), true), 0u);
    EXPECT_TRUE(waitUntil([] { return bubbles() == 1; })) << "a critical notification is held";

    world.finish();
    EXPECT_EQ(doNotDisturb(), QString());
    EXPECT_TRUE(waitUntil([] { return bubbles() == 2; })) << "the end-of-session notice is not on screen";
    // Not held by design: the chat message is not shown again afterwards,
    // the next one is.
    ASSERT_NE(notifyAsAnotherProgram(other, QStringLiteral("Chat after")), 0u);
    EXPECT_TRUE(waitUntil([] { return bubbles() == 3; }));
}

TEST_F(QuietXfce, AValueTheUserSetDuringTheSessionIsKept)
{
    QuietWorld world(bus.connect(QStringLiteral("program")));
    world.lockIn();
    ASSERT_EQ(doNotDisturb(), QStringLiteral("true"));
    setDoNotDisturb(false);
    world.finish();
    EXPECT_EQ(doNotDisturb(), QStringLiteral("false"));
    EXPECT_TRUE(world.settings().quietedKind().isEmpty());
}

TEST_F(QuietXfce, TheUsersValueIsBackAfterACrashAndTheNextStart)
{
    setDoNotDisturb(false);
    QuietWorld world(bus.connect(QStringLiteral("program")));
    world.lockIn();
    world.crash();
    EXPECT_EQ(doNotDisturb(), QStringLiteral("true")) << "xfconf keeps it on";
    world.start();
    EXPECT_EQ(doNotDisturb(), QStringLiteral("false"));
}
