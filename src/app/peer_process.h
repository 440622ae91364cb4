#pragma once

#include <QString>
#include <QtGlobal>

class QLocalSocket;

// Who is at the other end of a connected local socket, as the system knows
// it (not as the peer says): its process id, 0 when unknown or when it runs
// as another user.
qint64 peerProcessId(const QLocalSocket& socket);

// The executable file a running process was started from; empty when unknown.
QString executableOf(qint64 pid);

// The peer runs the very program file this process runs.
bool peerRunsThisProgram(const QLocalSocket& socket);
