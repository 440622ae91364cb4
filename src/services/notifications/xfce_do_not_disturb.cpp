#include "services/notifications/xfce_do_not_disturb.h"

#include "services/notifications/bus_call.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

QDBusMessage xfconfCall(const QString& method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                       QStringLiteral("org.xfce.Xfconf"), method);
    call << QStringLiteral("xfce4-notifyd") << QStringLiteral("/do-not-disturb");
    return call;
}

} // namespace

void XfceDoNotDisturb::read(Read done)
{
    busCall(_bus, xfconfCall(QStringLiteral("GetProperty")), _timeout, [done](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound")) {
            done(QString());
            return;
        }
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done(std::nullopt);
            return;
        }
        const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
        done(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

void XfceDoNotDisturb::write(const QString& value, Written done)
{
    QDBusMessage call;
    if (value.isEmpty()) {
        call = xfconfCall(QStringLiteral("ResetProperty"));
        call << false;
    } else {
        call = xfconfCall(QStringLiteral("SetProperty"));
        call << QVariant::fromValue(QDBusVariant(value == QStringLiteral("true")));
    }
    busCall(_bus, call, _timeout,
            [done](const QDBusMessage& reply) { done(reply.type() == QDBusMessage::ReplyMessage); });
}
