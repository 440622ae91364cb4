#include "services/notifications/bus_call.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QTimer>

void busCall(QDBusConnection bus, const QDBusMessage& call, std::chrono::milliseconds timeout,
             std::function<void(const QDBusMessage& reply)> done)
{
    // A connection that is not there gives no pending call to watch.
    if (!bus.isConnected()) {
        QTimer::singleShot(
            0, [done] { done(QDBusMessage::createError(QDBusError::Disconnected, QStringLiteral("no session bus"))); });
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(timeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        done(finished->reply());
    });
}

QDBusMessage notificationServerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                          QStringLiteral("/org/freedesktop/Notifications"),
                                          QStringLiteral("org.freedesktop.Notifications"), method);
}
