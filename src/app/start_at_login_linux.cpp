#include "app/start_at_login.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace {

QString entryPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/quorvel.desktop"));
}

// The program's path as the one argument of Exec: quoted, with the characters
// that stay special inside quotes escaped, then "%" as the field code "%%",
// then the escapes every string value of a desktop entry takes. Whatever the
// folder is called, the desktop runs exactly this file and nothing else.
QString execValue(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (const QChar c : std::as_const(quoted)) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

} // namespace

void startAtLogin(const QString& program)
{
    const QString path = entryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvel\n"
                                         "Comment=Brings back the study session that was locked in\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n")
                              .arg(execValue(program));
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        logLine(QStringLiteral("[Autostart] could not write %1: %2").arg(path, file.errorString()));
}

void stopStartingAtLogin()
{
    const QString path = entryPath();
    QFile file(path);
    if (file.exists() && !file.remove())
        logLine(QStringLiteral("[Autostart] could not remove %1: %2").arg(path, file.errorString()));
}

bool startsAtLogin()
{
    return QFileInfo::exists(entryPath());
}
