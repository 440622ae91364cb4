/*
 * Sends one asynchronous D-Bus call to the desktop's notification service and returns without
 * waiting for the answer. A bus that is not connected is logged at once and nothing is sent. An
 * error reply is logged later from the watcher's handler, which runs only while a Qt event loop
 * does.
 */
#include "services/notify.h"

#include "core/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
void logFailure(const QString& error)
{
    logLine(QStringLiteral("notify failed: ") + error);
}
}  // namespace

void notify(const QString& text)
{
    notify(text, QDBusConnection::sessionBus());
}

void notify(const QString& text, QDBusConnection bus)
{
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        logFailure(reason.isEmpty() ? QStringLiteral("no session bus") : reason);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Qt builds the message signature from these C++ types, so both order and type matter: uint(0)
    // goes out unsigned, a plain 0 would not.
    call << QStringLiteral("Quorvel")   // app_name
         << uint(0)                      // replaces_id
         << QString()                    // app_icon
         << QStringLiteral("Session done")
         << text
         << QStringList()                // actions: none
         << QVariantMap()                // hints
         << int(-1);                     // the server's default time-out
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            logFailure(reply.error().name() + QStringLiteral(": ") + reply.error().message());
        // The watcher has no parent and is still emitting finished here, so it frees itself
        // through deleteLater.
        finished->deleteLater();
    });
}
