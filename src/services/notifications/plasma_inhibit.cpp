#include "services/notifications/plasma_inhibit.h"

#include "services/notifications/bus_call.h"

#include <QDBusMessage>
#include <QVariantMap>

void PlasmaInhibit::read(Read done)
{
    done(*_cookie ? quietValue() : QStringLiteral("released"));
}

void PlasmaInhibit::write(const QString& value, Written done)
{
    if (value == quietValue()) {
        if (*_cookie) {
            done(true);
            return;
        }
        QDBusMessage call = notificationServerCall(QStringLiteral("Inhibit"));
        call << QStringLiteral("quorvel") << QStringLiteral("A study session is locked") << QVariantMap();
        busCall(_bus, call, _timeout, [cookie = _cookie, done](const QDBusMessage& reply) {
            const bool held = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
            if (held)
                *cookie = reply.arguments().first().toUInt();
            done(held);
        });
        return;
    }
    if (!*_cookie) {
        done(true);
        return;
    }
    QDBusMessage call = notificationServerCall(QStringLiteral("UnInhibit"));
    call << **_cookie;
    _cookie->reset();
    busCall(_bus, call, _timeout,
            [done](const QDBusMessage& reply) { done(reply.type() == QDBusMessage::ReplyMessage); });
}
