#include "quiet_world.h"

#include "support/desktop/gnome_session.h"
#include "support/qt_print.h"

#include <QDBusConnectionInterface>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A headless GNOME Shell with its own home, buses and dconf; the test talks
// to them as a program of that desktop would.
class QuietGnome : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { gnome = new GnomeSession(GnomeSession::Extension::absent); }
    static void TearDownTestSuite()
    {
        delete gnome;
        gnome = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(gnome->failure().isEmpty()) << gnome->failure().toStdString();
        bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                            QStringLiteral("quiet-gnome-") + QString::number(++connections));
        ASSERT_TRUE(bus.isConnected());
        // The shell takes the notifications' name a little after it is up;
        // asked before, the bus would start another server by its service file.
        ASSERT_TRUE(waitUntil(
            [&] {
                return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
            },
            20000));
        ASSERT_EQ(serverName(), QStringLiteral("gnome-shell"));
    }
    void TearDown() override
    {
        setBanners(QStringLiteral("true"));
        QDBusConnection::disconnectFromBus(bus.name());
    }

    QString serverName()
    {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                    QStringLiteral("/org/freedesktop/Notifications"),
                                                    QStringLiteral("org.freedesktop.Notifications"),
                                                    QStringLiteral("GetServerInformation")),
                     QDBus::Block, 2000);
        return reply.arguments().isEmpty() ? reply.errorMessage() : reply.arguments().first().toString();
    }
    static QString banners()
    {
        QProcess gsettings;
        gsettings.start(
            QStringLiteral("gsettings"),
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")});
        gsettings.waitForFinished(10000);
        return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    }
    static void setBanners(const QString& value)
    {
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"),
                         QStringLiteral("show-banners"), value});
        gsettings.waitForFinished(10000);
    }

    static inline GnomeSession* gnome = nullptr;
    static inline int connections = 0;
    QDBusConnection bus{QString()};
};

} // namespace

TEST_F(QuietGnome, BannersAreOffWhileLockedAndBackAfterTheEnd)
{
    ASSERT_EQ(banners(), QStringLiteral("true"));
    QuietWorld world(bus);
    EXPECT_EQ(world.quiet->serverName(), QStringLiteral("gnome-shell"));
    EXPECT_EQ(world.quiet->reach(), NotificationQuiet::Reach::quietable);

    world.lockIn();
    EXPECT_EQ(banners(), QStringLiteral("false"));
    // The shell takes the others' notifications into its list without a
    // banner, by design, and shows Quorvel's critical ones as banners.
    EXPECT_NE(notifyAsAnotherProgram(bus, QStringLiteral("Chat while locked")), 0u);
    EXPECT_TRUE(world.quiet->noticesCritical());

    world.session->pause(QStringLiteral("a call"));
    world.settle();
    EXPECT_EQ(banners(), QStringLiteral("true"));
    world.session->resumeTimer();
    world.settle();
    EXPECT_EQ(banners(), QStringLiteral("false"));

    world.finish();
    EXPECT_EQ(banners(), QStringLiteral("true"));
    EXPECT_FALSE(world.quiet->noticesCritical());
}

TEST_F(QuietGnome, TheUsersSettingIsBackAfterACrashAndTheNextStart)
{
    QuietWorld world(bus);
    world.lockIn();
    world.crash();
    EXPECT_EQ(banners(), QStringLiteral("false")) << "dconf keeps it off";
    world.start();
    EXPECT_EQ(banners(), QStringLiteral("true"));
}

TEST_F(QuietGnome, BannersTheUserSwitchedOffBeforeStayOff)
{
    setBanners(QStringLiteral("false"));
    QuietWorld world(bus);
    world.lockIn();
    EXPECT_TRUE(world.settings().quietedKind().isEmpty());
    world.finish();
    EXPECT_EQ(banners(), QStringLiteral("false"));
}
