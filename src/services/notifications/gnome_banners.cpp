#include "services/notifications/gnome_banners.h"

#include "services/notifications/command_run.h"

namespace {

QStringList key()
{
    return {QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")};
}

} // namespace

void GnomeBanners::read(Read done)
{
    runCommand(QStringLiteral("gsettings"), QStringList{QStringLiteral("get")} + key(), _timeout,
               [done](std::optional<QString> output) {
                   const QString value = output.value_or(QString()).trimmed();
                   if (value == QStringLiteral("true") || value == QStringLiteral("false"))
                       done(value);
                   else
                       done(std::nullopt);
               });
}

void GnomeBanners::write(const QString& value, Written done)
{
    // Only the two values a boolean has ever reach the command line.
    const QString written = value == QStringLiteral("false") ? QStringLiteral("false") : QStringLiteral("true");
    runCommand(QStringLiteral("gsettings"), QStringList{QStringLiteral("set")} + key() + QStringList{written}, _timeout,
               [done](std::optional<QString> output) { done(output.has_value()); });
}
