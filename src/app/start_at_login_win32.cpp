#include "app/start_at_login.h"

#include "core/log.h"

#include <QDir>
#include <QSettings>

namespace {

const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString valueName = QStringLiteral("Quorvel");

void report(const QSettings& settings, const char* what)
{
    if (settings.status() != QSettings::NoError)
        logLine(QStringLiteral("[Autostart] could not %1 %2\\%3").arg(QLatin1String(what), runKey, valueName));
}

} // namespace

void startAtLogin(const QString& program)
{
    QSettings run(runKey, QSettings::NativeFormat);
    // Quoted, so a folder with spaces is not read as a program and arguments.
    run.setValue(valueName, QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(program)));
    // setValue() may only cache the change; sync() writes it now, so the status that report()
    // reads covers this write.
    run.sync();
    report(run, "write");
}

void stopStartingAtLogin()
{
    QSettings run(runKey, QSettings::NativeFormat);
    // An absent value ends here, with no write and no console line.
    if (!run.contains(valueName))
        return;
    run.remove(valueName);
    run.sync();
    report(run, "remove");
}

bool startsAtLogin()
{
    return QSettings(runKey, QSettings::NativeFormat).contains(valueName);
}
