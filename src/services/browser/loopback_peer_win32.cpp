#include "services/browser/loopback_peer.h"

#include <QDir>

#include <functional>
#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

namespace {

QString programOf(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4];
    DWORD length = MAX_PATH * 4;
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    return ok ? QDir::fromNativeSeparators(QString::fromWCharArray(path, static_cast<int>(length))) : QString();
}

// The owning process of the first IPv4 row the predicate picks. The table
// lists every user's sockets; a process this user may not open has no program.
std::optional<LoopbackPeer> ownerOfRow(const std::function<bool(const MIB_TCPROW_OWNER_PID&)>& wanted)
{
    ULONG size = 0;
    GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
    std::vector<char> buffer(size + 1024);
    size = ULONG(buffer.size());
    if (GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0) != NO_ERROR)
        return std::nullopt;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table->table[i];
        if (!wanted(row))
            continue;
        const QString program = programOf(row.dwOwningPid);
        if (program.isEmpty())
            return std::nullopt;
        return LoopbackPeer{qint64(row.dwOwningPid), program};
    }
    return std::nullopt;
}

quint16 portOf(DWORD networkOrder)
{
    return ntohs(static_cast<u_short>(networkOrder));
}

bool isLoopback(DWORD networkOrderAddress)
{
    return (ntohl(networkOrderAddress) >> 24) == 127;
}

}  // namespace

std::optional<LoopbackPeer> loopbackPeer(quint16 peerPort, quint16 serverPort)
{
    return ownerOfRow([&](const MIB_TCPROW_OWNER_PID& row) {
        return row.dwState == MIB_TCP_STATE_ESTAB && portOf(row.dwLocalPort) == peerPort &&
               portOf(row.dwRemotePort) == serverPort && isLoopback(row.dwLocalAddr) && isLoopback(row.dwRemoteAddr);
    });
}

std::optional<LoopbackPeer> portHolder(quint16 port)
{
    return ownerOfRow([&](const MIB_TCPROW_OWNER_PID& row) {
        return row.dwState == MIB_TCP_STATE_LISTEN && portOf(row.dwLocalPort) == port;
    });
}
