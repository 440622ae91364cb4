#include "services/notify.h"

#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/private_bus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A notification server on a private bus that records what it was sent.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received;
    QList<int> urgencies;
    QList<uint> closed;
public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        urgencies << (hints.contains(QStringLiteral("urgency")) ? hints.value(QStringLiteral("urgency")).toInt() : -1);
        received << QStringList{appName, summary, body, QString::number(actions.size()), QString::number(timeout)}.join(
            QLatin1Char('|'));
        return 7;
    }
    void CloseNotification(uint id) { closed << id; }
};

}  // namespace

TEST(Notify, SendsTheSessionDoneNotificationAndLogsAMissingServer)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection connection = bus.connect(QStringLiteral("notify-test"));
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

TEST(Notify, ACriticalNoticeIsClosedAfterItsTime)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection connection = bus.connect(QStringLiteral("notify-critical"));
    NotificationServer server;
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));

    notify(QStringLiteral("50 minutes on Chemistry."), connection, false);
    notify(QStringLiteral("50 minutes on Chemistry."), connection, true, 200);
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 2; }));
    EXPECT_EQ(server.urgencies, (QList<int>{-1, 2}));
    EXPECT_TRUE(server.closed.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !server.closed.isEmpty(); }));
    EXPECT_EQ(server.closed, QList<uint>{7});
}

TEST(Notify, NoBusIsOneLoggedLine)
{
    LogCapture log;
    notify(QStringLiteral("x"), QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                              QStringLiteral("nowhere")));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("notify failed: ")));
}

#include "notify_test.moc"
