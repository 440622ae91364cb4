#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// A process at one end of a loopback TCP socket, as the system's socket
// tables tell it (never as the process says of itself).
struct LoopbackPeer {
    qint64 pid = 0;
    // The program it runs, with '/' separators; empty when it cannot be read.
    QString program;
};

// The process of this user that owns the loopback socket bound to `peerPort`
// and connected to this program's `serverPort`; none when no such socket is
// found or it belongs to another user.
std::optional<LoopbackPeer> loopbackPeer(quint16 peerPort, quint16 serverPort);

// The process listening on the loopback `port`; none when nobody listens or
// the system will not say who does (another user's process).
std::optional<LoopbackPeer> portHolder(quint16 port);

// One row of a Linux socket table (/proc/net/tcp, /proc/net/tcp6).
struct TcpTableRow {
    quint16 localPort = 0;
    quint16 remotePort = 0;
    // Both ends on the loopback address (127.0.0.1, IPv4 in IPv6, ::1).
    bool localLoopback = false;
    bool remoteLoopback = false;
    bool listening = false;
    uint uid = 0;
    quint64 inode = 0;
};

// The rows of one such table; lines that cannot be read are left out.
std::vector<TcpTableRow> readTcpTable(QByteArrayView table);
