#include "support/login_entry.h"

#include <QDir>
#include <QSettings>

namespace {

QString runValue()
{
    const QSettings run(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                        QSettings::NativeFormat);
    return run.value(QStringLiteral("Quorvel")).toString();
}

} // namespace

bool LoginEntry::exists(const QString&)
{
    return !runValue().isEmpty();
}

QString LoginEntry::program(const QString&)
{
    const QString value = runValue();
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return {};
    return QDir::fromNativeSeparators(value.mid(1, value.size() - 2));
}
