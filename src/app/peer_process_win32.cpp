/*
 * Asks Windows for the process at the other end of a named pipe and for the file a process runs.
 */
#include "app/peer_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

#include <windows.h>

qint64 peerProcessId(const QLocalSocket& socket)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    if (!pipe || pipe == INVALID_HANDLE_VALUE)
        return 0;
    // The pipe knows both ends; the peer is whichever is not this process.
    ULONG client = 0;
    ULONG server = 0;
    if (!GetNamedPipeClientProcessId(pipe, &client) || !GetNamedPipeServerProcessId(pipe, &server))
        return 0;
    // If this process is the pipe's client, the peer is the server, and the other way round.
    return qint64(client) == QCoreApplication::applicationPid() ? qint64(server) : qint64(client);
}

QString executableOf(qint64 pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4];
    // Counted in characters, not bytes; on success the call replaces it with the length of the
    // path without its null.
    DWORD length = MAX_PATH * 4;
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    return ok ? QDir::fromNativeSeparators(QString::fromWCharArray(path, int(length))) : QString();
}
