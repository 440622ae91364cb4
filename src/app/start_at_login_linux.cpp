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

// The escapes every string value of a desktop entry takes.
QString desktopString(const QString& text)
{
    QString value;
    for (const QChar c : text) {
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

// The program's path as the one argument of Exec: quoted, with the characters
// that stay special inside quotes escaped, then "%" as the field code "%%",
// then the string escapes. Whatever the folder is called, the desktop runs
// exactly this file and nothing else.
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
    return desktopString(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

} // namespace

void startAtLogin(const QString& givenProgram)
{
    const QString program = QFileInfo(givenProgram).absoluteFilePath();
    const QString path = entryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvel\n"
                                         "Comment=Brings back the study session that was locked in\n"
                                         "Exec=%1\n"
                                         // A program uninstalled since leaves an entry the desktop skips.
                                         "TryExec=%2\n"
                                         "Terminal=false\n")
                              .arg(execValue(program), desktopString(program));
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
