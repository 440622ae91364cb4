#include "quiet_world.h"
#include "server_on_bus.h"

#include "support/desktop/sway_session.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// mako in a headless sway of its own, on a private bus, with a configuration
// that defines the do-not-disturb mode as hiding everything.
class QuietMako : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        servers = std::make_unique<ServerOnBus>(bus);
        QDir().mkpath(servers->configFolder() + QStringLiteral("/mako"));
        QFile config(configuration());
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[mode=do-not-disturb]\ninvisible=1\n");
        config.close();
        ASSERT_TRUE(servers->start(QStringLiteral("mako"), {}, QStringLiteral("org.freedesktop.Notifications")));
        other = bus.connect(QStringLiteral("other-program"));
    }

    QString configuration() const { return servers->configFolder() + QStringLiteral("/mako/config"); }

    QDBusMessage makoCall(const QString& method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                              QStringLiteral("/fr/emersion/Mako"), QStringLiteral("fr.emersion.Mako"),
                                              method);
    }
    QStringList modes()
    {
        const QDBusMessage reply = other.call(makoCall(QStringLiteral("ListModes")), QDBus::Block, 5000);
        return reply.arguments().isEmpty() ? QStringList{QStringLiteral("(no answer)")}
                                           : reply.arguments().first().toStringList();
    }
    void setModes(const QStringList& modes)
    {
        QDBusMessage call = makoCall(QStringLiteral("SetModes"));
        call << modes;
        other.call(call, QDBus::Block, 5000);
    }

    SwaySession sway;
    PrivateBus bus;
    std::unique_ptr<ServerOnBus> servers;
    QDBusConnection other{QString()};
};

} // namespace

TEST_F(QuietMako, TheModeIsAddedWhileLockedAndTakenAwayAfterLeavingTheUsersOwnModes)
{
    setModes({QStringLiteral("default"), QStringLiteral("work")});
    QuietWorld world(bus.connect(QStringLiteral("program")), configuration());
    EXPECT_EQ(world.quiet->serverName(), QStringLiteral("mako"));
    ASSERT_EQ(world.quiet->reach(), NotificationQuiet::Reach::quietable);

    world.lockIn();
    EXPECT_EQ(modes(),
              (QStringList{QStringLiteral("default"), QStringLiteral("work"), QStringLiteral("do-not-disturb")}));
    EXPECT_NE(notifyAsAnotherProgram(other, QStringLiteral("Chat while locked")), 0u);

    world.finish();
    EXPECT_EQ(modes(), (QStringList{QStringLiteral("default"), QStringLiteral("work")}));
}

TEST_F(QuietMako, TheNextStartAfterACrashTakesTheModeAway)
{
    QuietWorld world(bus.connect(QStringLiteral("program")), configuration());
    world.lockIn();
    ASSERT_TRUE(modes().contains(QStringLiteral("do-not-disturb")));
    world.crash();
    EXPECT_TRUE(modes().contains(QStringLiteral("do-not-disturb")));
    world.start();
    EXPECT_FALSE(modes().contains(QStringLiteral("do-not-disturb")));
}
