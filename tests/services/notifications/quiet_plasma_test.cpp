#include "quiet_world.h"
#include "server_on_bus.h"

#include <gtest/gtest.h>

namespace {

// plasmashell on a bus of its own, on the test's X display. Plasma is not in
// the packages ./test installs (about 190 of them): without it, this skips.
class QuietPlasma : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!ServerOnBus::installed(QStringLiteral("plasmashell")))
            GTEST_SKIP() << "plasmashell is not installed (plasma-workspace, plasma-desktop)";
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        // The shell will not load without the activity manager.
        ASSERT_TRUE(servers.start(QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd"), {},
                                  QStringLiteral("org.kde.ActivityManager")));
        ASSERT_TRUE(servers.start(QStringLiteral("plasmashell"), {}, QStringLiteral("org.freedesktop.Notifications")));
        other = bus.connect(QStringLiteral("other-program"));
    }

    bool inhibited()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Notifications") << QStringLiteral("Inhibited");
        const QDBusMessage reply = other.call(get, QDBus::Block, 5000);
        return !reply.arguments().isEmpty() &&
               qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
    }

    PrivateBus bus;
    ServerOnBus servers{bus};
    QDBusConnection other{QString()};
};

} // namespace

TEST_F(QuietPlasma, InhibitedWhileLockedAndReleasedForAPauseAndAtTheEnd)
{
    QuietWorld world(bus.connect(QStringLiteral("program")));
    EXPECT_EQ(world.quiet->serverName(), QStringLiteral("Plasma"));
    ASSERT_EQ(world.quiet->reach(), NotificationQuiet::Reach::quietable);

    world.lockIn();
    EXPECT_TRUE(waitUntil([&] { return inhibited(); }));
    EXPECT_TRUE(world.quiet->noticesCritical());
    EXPECT_NE(notifyAsAnotherProgram(other, QStringLiteral("Chat while locked")), 0u);

    world.session->pause(QStringLiteral("a call"));
    world.settle();
    EXPECT_TRUE(waitUntil([&] { return !inhibited(); }));
    world.session->resumeTimer();
    world.settle();
    EXPECT_TRUE(waitUntil([&] { return inhibited(); }));

    world.finish();
    EXPECT_TRUE(waitUntil([&] { return !inhibited(); }));
    EXPECT_TRUE(world.settings().quietedKind().isEmpty());
}

TEST_F(QuietPlasma, PlasmaLetsGoWhenTheProgramIsGoneAndTheNextStartLeavesItSo)
{
    const QString name = QStringLiteral("program");
    auto world = std::make_unique<QuietWorld>(bus.connect(name));
    world->lockIn();
    ASSERT_TRUE(waitUntil([&] { return inhibited(); }));
    world->crash();
    world.reset();
    // The program's connection goes with it.
    QDBusConnection::disconnectFromBus(name);
    EXPECT_TRUE(waitUntil([&] { return !inhibited(); }));

    QuietWorld next(bus.connect(QStringLiteral("program-2")));
    EXPECT_FALSE(inhibited());
    EXPECT_TRUE(next.settings().quietedKind().isEmpty());
}
