/*
 * Compares executable paths as the system reports them; an unknown process or path never matches.
 */
#include "app/peer_process.h"

#include <QCoreApplication>

bool peerRunsThisProgram(const QLocalSocket& socket)
{
    const qint64 pid = peerProcessId(socket);
    if (pid <= 0)
        return false;
    const QString own = executableOf(QCoreApplication::applicationPid());
    return !own.isEmpty() && executableOf(pid) == own;
}
