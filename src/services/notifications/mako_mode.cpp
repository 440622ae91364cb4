#include "services/notifications/mako_mode.h"

#include "services/notifications/bus_call.h"

#include <QDBusMessage>
#include <QRegularExpression>

namespace {

const QString mode = QStringLiteral("do-not-disturb");

QDBusMessage makoCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                          QStringLiteral("/fr/emersion/Mako"), QStringLiteral("fr.emersion.Mako"),
                                          method);
}

} // namespace

void MakoMode::_modes(std::function<void(std::optional<QStringList>)> done)
{
    busCall(_bus, makoCall(QStringLiteral("ListModes")), _timeout, [done](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            done(std::nullopt);
        else
            done(reply.arguments().first().toStringList());
    });
}

void MakoMode::read(Read done)
{
    _modes([done](std::optional<QStringList> modes) {
        if (!modes)
            done(std::nullopt);
        else
            done(modes->contains(mode) ? QStringLiteral("on") : QStringLiteral("off"));
    });
}

void MakoMode::write(const QString& value, Written done)
{
    const bool on = value == quietValue();
    _modes([bus = _bus, timeout = _timeout, on, done](std::optional<QStringList> modes) {
        if (!modes) {
            done(false);
            return;
        }
        modes->removeAll(mode);
        if (on)
            modes->append(mode);
        QDBusMessage call = makoCall(QStringLiteral("SetModes"));
        call << *modes;
        busCall(bus, call, timeout,
                [done](const QDBusMessage& reply) { done(reply.type() == QDBusMessage::ReplyMessage); });
    });
}

bool makoDefinesDoNotDisturb(const QString& configuration)
{
    static const QRegularExpression section(QStringLiteral("^\\s*\\[\\s*mode\\s*=\\s*do-not-disturb\\s*\\]"),
                                            QRegularExpression::MultilineOption);
    return section.match(configuration).hasMatch();
}
