#include "support/login_entry.h"

#include <QDir>
#include <QFile>

namespace {

QString entryPath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("config/autostart/quorvel.desktop"));
}

} // namespace

bool LoginEntry::exists(const QString& home)
{
    return QFile::exists(entryPath(home));
}

QString LoginEntry::program(const QString& home)
{
    QFile entry(entryPath(home));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("Exec=\"") && line.endsWith('"'))
            return QString::fromUtf8(line.mid(6, line.size() - 7));
    }
    return {};
}
