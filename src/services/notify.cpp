#include "services/notify.h"

#include "core/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace {
void logFailure(const QString& error)
{
    logLine(QStringLiteral("notify failed: ") + error);
}
void closeLater(QDBusConnection bus, uint id, int afterMs)
{
    QTimer::singleShot(afterMs, [bus, id] {
        QDBusMessage close = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("CloseNotification"));
        close << id;
        // Gone already (the user closed it) is no failure worth a line.
        bus.call(close, QDBus::NoBlock);
    });
}
}  // namespace

void notify(const QString& text)
{
    notify(text, QDBusConnection::sessionBus());
}

void notify(const QString& text, QDBusConnection bus)
{
    notify(text, bus, false);
}

void notify(const QString& text, QDBusConnection bus, bool critical, int shownMs)
{
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        logFailure(reason.isEmpty() ? QStringLiteral("no session bus") : reason);
        return;
    }
    QVariantMap hints;
    if (critical)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Quorvel")   // app_name
         << uint(0)                      // replaces_id
         << QString()                    // app_icon
         << QStringLiteral("Session done")
         << text
         << QStringList()                // actions: none
         << hints
         << int(-1);                     // the server's default time-out
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [bus, critical, shownMs](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            logFailure(reply.error().name() + QStringLiteral(": ") + reply.error().message());
        else if (critical)
            closeLater(bus, reply.value(), shownMs);
        finished->deleteLater();
    });
}
