#include "quiet_world.h"
#include "server_on_bus.h"

#include <gtest/gtest.h>

namespace {

// dunst on a bus of its own, on the test's X display.
class QuietDunst : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(servers.start(QStringLiteral("dunst"), {}, QStringLiteral("org.freedesktop.Notifications")));
        other = bus.connect(QStringLiteral("other-program"));
    }

    QVariant property(const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.dunstproject.cmd0") << name;
        const QDBusMessage reply = other.call(get, QDBus::Block, 5000);
        return reply.arguments().isEmpty() ? QVariant()
                                           : qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }
    bool paused() { return property(QStringLiteral("paused")).toBool(); }
    uint shown() { return property(QStringLiteral("displayedLength")).toUInt(); }
    uint held() { return property(QStringLiteral("waitingLength")).toUInt(); }
    void setPaused(bool on)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.dunstproject.cmd0") << QStringLiteral("paused")
            << QVariant::fromValue(QDBusVariant(on));
        other.call(set, QDBus::Block, 5000);
    }

    PrivateBus bus;
    ServerOnBus servers{bus};
    QDBusConnection other{QString()};
};

} // namespace

TEST_F(QuietDunst, HoldsOtherNotificationsWhileLockedAndShowsThemWithTheEndNotice)
{
    QuietWorld world(bus.connect(QStringLiteral("program")));
    EXPECT_EQ(world.quiet->reach(), NotificationQuiet::Reach::quietable);
    EXPECT_EQ(world.quiet->serverName(), QStringLiteral("dunst"));

    world.lockIn();
    EXPECT_TRUE(paused());
    ASSERT_NE(notifyAsAnotherProgram(other, QStringLiteral("Chat while locked")), 0u);
    EXPECT_TRUE(waitUntil([&] { return held() == 1; }));
    EXPECT_EQ(shown(), 0u);

    // A pause lets them through for its length.
    world.session->pause(QStringLiteral("a call"));
    world.settle();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(waitUntil([&] { return shown() == 1; }));
    world.session->resumeTimer();
    world.settle();
    EXPECT_TRUE(paused());

    ASSERT_NE(notifyAsAnotherProgram(other, QStringLiteral("Mail while locked")), 0u);
    world.finish();
    EXPECT_FALSE(paused());
    // The held mail and Quorvel's own end-of-session notice.
    EXPECT_TRUE(waitUntil([&] { return shown() == 3 && held() == 0; })) << shown() << " shown, " << held() << " held";
    EXPECT_TRUE(world.settings().quietedKind().isEmpty());
}

TEST_F(QuietDunst, APauseTheUserMadeIsTheirs)
{
    // Paused before the session: Quorvel changes nothing, and leaves it paused.
    setPaused(true);
    QuietWorld world(bus.connect(QStringLiteral("program")));
    world.lockIn();
    EXPECT_TRUE(world.settings().quietedKind().isEmpty());
    world.finish();
    EXPECT_TRUE(paused());
}

TEST_F(QuietDunst, TheNextStartAfterACrashResumesIt)
{
    QuietWorld world(bus.connect(QStringLiteral("program")));
    world.lockIn();
    ASSERT_TRUE(paused());
    world.crash();
    EXPECT_TRUE(paused()) << "dunst stays paused until someone resumes it";
    world.start();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(world.settings().quietedKind().isEmpty());
}

TEST_F(QuietDunst, ASessionThatComesBackAfterACrashIsQuietAgainUnlessItWasPaused)
{
    QuietWorld world(bus.connect(QStringLiteral("program")));
    world.lockIn();
    world.crash();
    world.start();
    world.resumeLive();
    EXPECT_TRUE(paused());
    EXPECT_EQ(world.settings().quietedBefore(), QStringLiteral("false"));

    world.session->pause(QStringLiteral("a call"));
    world.settle();
    world.crash();
    world.start();
    world.resumeLive();
    ASSERT_TRUE(world.session->paused());
    EXPECT_FALSE(paused());
    world.session->resumeTimer();
    world.settle();
    EXPECT_TRUE(paused());
    world.finish();
    EXPECT_FALSE(paused());
}
