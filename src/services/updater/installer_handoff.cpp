#include "services/updater/installer_handoff.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

InstallerHandoff::InstallerHandoff(StartDetached startDetached, EndProgram endProgram,
                                   std::chrono::milliseconds exitDelay)
    : _startDetached(std::move(startDetached)), _endProgram(std::move(endProgram)), _exitDelay(exitDelay)
{
}

std::optional<QString> InstallerHandoff::run(const QString& file) const
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("The installer went missing.");
    // A download arrives without the execute permission that POSIX systems
    // need to start it; on Windows this changes nothing.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    if (!_startDetached(file, {})) {
        logLine(QStringLiteral("[Updater] could not start the installer ") + file);
        return QStringLiteral("Your computer would not start the installer.");
    }
    // Tied to the application, not to this object, so the program still ends
    // when whoever ran the hand-off is gone by then.
    QTimer::singleShot(_exitDelay, Qt::PreciseTimer, QCoreApplication::instance(),
                       [endProgram = _endProgram] { endProgram(0); });
    return std::nullopt;
}

bool InstallerHandoff::startDetachedProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

void InstallerHandoff::endThisProgram(int exitCode)
{
    QCoreApplication::exit(exitCode);
}
