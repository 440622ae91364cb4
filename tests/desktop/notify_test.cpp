#include "services/notify.h"

#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A notification server on a private bus that records what it was sent.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received;
public Q_SLOTS:
    // QtDBus matches an incoming call to this slot by its parameter types, so they have to stay as
    // the caller sends them. The returned number becomes the reply.
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(hints);
        received << QStringList{appName, summary, body, QString::number(actions.size()), QString::number(timeout)}.join(
            QLatin1Char('|'));
        return 7;
    }
};

// A bus of the test's own with no activatable services, so that no installed
// notification daemon is started behind the test's back.
class PrivateBus {
public:
    PrivateBus()
    {
        // The system's session bus set-up, less the folders of activatable
        // services: the standard ones always include the installed daemons.
        QFile standard(QStringLiteral("/usr/share/dbus-1/session.conf"));
        standard.open(QIODevice::ReadOnly);
        QByteArray setup = standard.readAll();
        setup.replace("<standard_session_servicedirs />", "");
        setup.replace("<listen>unix:tmpdir=/tmp</listen>", "<listen>unix:dir=" + _folder.path().toUtf8() + "</listen>");
        QFile config(_folder.filePath(QStringLiteral("bus.conf")));
        config.open(QIODevice::WriteOnly);
        config.write(setup);
        config.close();
        _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (_daemon.waitForStarted(5000) && _daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notify-test"));
        _daemon.kill();
        _daemon.waitForFinished();
    }
    QDBusConnection connect() { return QDBusConnection::connectToBus(address, QStringLiteral("notify-test")); }
    QString address;

private:
    QTemporaryDir _folder;
    QProcess _daemon;
};

}  // namespace

TEST(Notify, SendsTheSessionDoneNotificationAndLogsAMissingServer)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection connection = bus.connect();
    ASSERT_TRUE(connection.isConnected());

    LogCapture log;
    notify(QStringLiteral("50 minutes on Chemistry."), connection);
    ASSERT_TRUE(waitUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("notify failed: ")));

    NotificationServer server;
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));
    log.clear();
    notify(QStringLiteral("50 minutes on Chemistry."), connection);
    ASSERT_TRUE(waitUntil([&] { return !server.received.isEmpty(); }));
    EXPECT_EQ(server.received.first(), QStringLiteral("Quorvel|Session done|50 minutes on Chemistry.|0|-1"));
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(Notify, NoBusIsOneLoggedLine)
{
    LogCapture log;
    notify(QStringLiteral("x"), QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                              QStringLiteral("nowhere")));
    // Checked without waiting: on a connection that is not open the failure must be logged before
    // the call returns, and only once.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("notify failed: ")));
}

#include "notify_test.moc"
