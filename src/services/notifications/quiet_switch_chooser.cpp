#include "services/notifications/quiet_switch_chooser.h"

#include "services/notifications/dunst_pause.h"
#include "services/notifications/gnome_banners.h"
#include "services/notifications/mako_mode.h"
#include "services/notifications/plasma_inhibit.h"
#include "services/notifications/xfce_do_not_disturb.h"

#include <QFile>

std::unique_ptr<QuietSwitch> makeQuietSwitch(const QString& kind, QDBusConnection bus,
                                             std::chrono::milliseconds timeout)
{
    if (kind == QStringLiteral("plasma"))
        return std::make_unique<PlasmaInhibit>(bus, timeout);
    if (kind == QStringLiteral("gnome"))
        return std::make_unique<GnomeBanners>(timeout);
    if (kind == QStringLiteral("xfce"))
        return std::make_unique<XfceDoNotDisturb>(bus, timeout);
    if (kind == QStringLiteral("dunst"))
        return std::make_unique<DunstPause>(bus, timeout);
    if (kind == QStringLiteral("mako"))
        return std::make_unique<MakoMode>(bus, timeout);
    return nullptr;
}

namespace {

QString kindOf(const NotificationServer& server, const QString& makoConfiguration)
{
    if (server.name == QStringLiteral("Plasma") && server.capabilities.contains(QStringLiteral("inhibitions")))
        return QStringLiteral("plasma");
    if (server.name == QStringLiteral("gnome-shell"))
        return QStringLiteral("gnome");
    if (server.name == QStringLiteral("Xfce Notify Daemon"))
        return QStringLiteral("xfce");
    if (server.name == QStringLiteral("dunst"))
        return QStringLiteral("dunst");
    if (server.name == QStringLiteral("mako")) {
        QFile file(makoConfiguration);
        if (file.open(QIODevice::ReadOnly) && makoDefinesDoNotDisturb(QString::fromUtf8(file.readAll())))
            return QStringLiteral("mako");
    }
    return QString();
}

} // namespace

std::unique_ptr<QuietSwitch> chooseQuietSwitch(const NotificationServer& server, QDBusConnection bus,
                                               std::chrono::milliseconds timeout, const QString& makoConfiguration)
{
    return makeQuietSwitch(kindOf(server, makoConfiguration), bus, timeout);
}
