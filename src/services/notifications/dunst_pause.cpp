#include "services/notifications/dunst_pause.h"

#include "services/notifications/bus_call.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

QDBusMessage propertyCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), method);
    call << QStringLiteral("org.dunstproject.cmd0") << QStringLiteral("paused");
    return call;
}

} // namespace

void DunstPause::read(Read done)
{
    busCall(_bus, propertyCall(QStringLiteral("Get")), _timeout, [done](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done(std::nullopt);
            return;
        }
        const bool paused = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
        done(paused ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

void DunstPause::write(const QString& value, Written done)
{
    QDBusMessage call = propertyCall(QStringLiteral("Set"));
    call << QVariant::fromValue(QDBusVariant(value == QStringLiteral("true")));
    busCall(_bus, call, _timeout,
            [done](const QDBusMessage& reply) { done(reply.type() == QDBusMessage::ReplyMessage); });
}
