#include "services/notifications/bus_call.h"

#include <QDBusPendingCallWatcher>

void busCall(QDBusConnection bus, const QDBusMessage& call, std::chrono::milliseconds timeout,
             std::function<void(const QDBusMessage& reply)> done)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(timeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        done(finished->reply());
    });
}
