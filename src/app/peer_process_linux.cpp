/*
 * Asks the kernel for a socket's peer through SO_PEERCRED and for a process's file through /proc.
 */
#include "app/peer_process.h"

#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>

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
    char target[4096];
    const QByteArray link = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + QByteArrayLiteral("/exe");
    // readlink writes no terminating null, so `length` alone marks the end of the name.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    // A program file replaced by an update while it runs is still that program.
    QString path = QFile::decodeName(QByteArray(target, length));
    // Linux appends this suffix once the file is unlinked; left in, the path would not equal that
    // of a process started from the new file.
    path.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    return path;
}
