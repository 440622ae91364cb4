#include "app/peer_process.h"

#include "services/monitor/window_tracker_process_linux.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

qint64 peerProcessId(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return 0;
    return credentials.uid == getuid() ? qint64(credentials.pid) : 0;
}

QString executableOf(qint64 pid)
{
    return processProgramPath(pid);
}
