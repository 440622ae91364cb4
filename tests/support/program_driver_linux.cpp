#include "support/program_driver.h"

#include "support/event_loop.h"
#include "support/process_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

QString ProgramDriver::_controlChannel(const QString& dataHome)
{
    return QDir(dataHome).filePath(QStringLiteral("control.sock"));
}

// The data folder lies inside the data home itself.
void ProgramDriver::_takeDataFolder() const {}

QString ProgramDriver::dataFolder() const
{
    return QDir(_dataHome).filePath(QStringLiteral("Quorvel"));
}

QList<qint64> ProgramDriver::_processes(bool guardians) const
{
    const QString program = QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).canonicalFilePath();
    const QByteArray home = "XDG_DATA_HOME=" + QFile::encodeName(_dataHome);
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || processEnded(pid) ||
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!environment.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly) ||
            !environment.readAll().split('\0').contains(home))
            continue;
        if (commandLine.readAll().split('\0').contains("--guardian") == guardians)
            found.append(pid);
    }
    return found;
}

bool ProgramDriver::waitForGuardian(int timeoutMs)
{
    return waitUntil(
        [&] {
            for (const qint64 guardian : guardians()) {
                const QDir fds(QStringLiteral("/proc/%1/fd").arg(guardian));
                for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
                    if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(QStringLiteral("[pidfd]")))
                        return true;
                }
            }
            return false;
        },
        timeoutMs);
}

void ProgramDriver::killAll()
{
    _control.reset();
    QList<qint64> all = guardians() + programs();
    for (const qint64 pid : all)
        ::kill(pid_t(pid), SIGSTOP);
    // One started in between is caught on a second look.
    all = guardians() + programs();
    for (const qint64 pid : all) {
        ::kill(pid_t(pid), SIGSTOP);
        ::kill(pid_t(pid), SIGKILL);
    }
    waitUntil([&] { return std::all_of(all.begin(), all.end(), processEnded); }, 5000);
    if (_process)
        _process->waitForFinished(1000);
}

void ProgramDriver::kill()
{
    if (running()) {
        ::kill(pid_t(_pid), SIGKILL);
        waitUntil([&] { return processEnded(_pid); }, 5000);
        if (_ownChild)
            _process->waitForFinished(5000);
    }
    _control.reset();
}
