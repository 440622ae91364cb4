#include "services/browser/loopback_peer.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>

#include <unistd.h>

namespace {

// What a link in /proc says, as written: "socket:[…]" names no file.
QString linkText(const QString& path)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString();
}

// The socket of this user the predicate picks, from both tables.
std::optional<quint64> ownSocketInode(const std::function<bool(const TcpTableRow&)>& wanted)
{
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const TcpTableRow& row : readTcpTable(file.readAll()))
            if (row.inode != 0 && wanted(row))
                return row.uid == uint(getuid()) ? std::optional<quint64>(row.inode) : std::nullopt;
    }
    return std::nullopt;
}

// The process holding the socket among the file descriptors of the
// processes this user may look into.
std::optional<LoopbackPeer> ownerOf(quint64 inode)
{
    const QString link = QStringLiteral("socket:[%1]").arg(inode);
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString fdFolder = QStringLiteral("/proc/") + name + QStringLiteral("/fd");
        for (const QString& fd : QDir(fdFolder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (linkText(fdFolder + u'/' + fd) == link)
                return LoopbackPeer{pid, linkText(QStringLiteral("/proc/") + name + QStringLiteral("/exe"))};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<LoopbackPeer> loopbackPeer(quint16 peerPort, quint16 serverPort)
{
    const std::optional<quint64> inode = ownSocketInode([&](const TcpTableRow& row) {
        return !row.listening && row.localPort == peerPort && row.remotePort == serverPort && row.localLoopback &&
               row.remoteLoopback;
    });
    return inode ? ownerOf(*inode) : std::nullopt;
}

std::optional<LoopbackPeer> portHolder(quint16 port)
{
    const std::optional<quint64> inode =
        ownSocketInode([&](const TcpTableRow& row) { return row.listening && row.localPort == port; });
    return inode ? ownerOf(*inode) : std::nullopt;
}
