#include "services/browser/loopback_peer.h"

#include <QByteArray>
#include <QList>

namespace {

// The kernel writes each address as the hex of its bytes in memory order,
// 32-bit word by word: 127.0.0.1 is 0100007F; in tcp6 the IPv4-mapped form
// ends in FFFF00000100007F and ::1 is 00000000000000000000000001000000.
bool isLoopbackHex(const QByteArray& address)
{
    if (address.size() == 8)
        return address.endsWith("7F");
    if (address.size() != 32)
        return false;
    return address == "00000000000000000000000001000000" ||
           (address.startsWith("0000000000000000FFFF0000") && address.endsWith("7F"));
}

std::optional<std::pair<QByteArray, quint16>> endpoint(const QByteArray& field)
{
    const qsizetype colon = field.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const uint port = field.mid(colon + 1).toUInt(&ok, 16);
    if (!ok || port > 0xffff)
        return std::nullopt;
    return std::make_pair(field.left(colon).toUpper(), quint16(port));
}

}  // namespace

std::vector<TcpTableRow> readTcpTable(QByteArrayView table)
{
    // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode …
    constexpr qsizetype uidField = 7;
    constexpr qsizetype inodeField = 9;
    constexpr int listenState = 0x0A;
    std::vector<TcpTableRow> rows;
    const QList<QByteArray> lines = table.toByteArray().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() <= inodeField)
            continue;
        const auto local = endpoint(fields[1]);
        const auto remote = endpoint(fields[2]);
        bool stateOk = false;
        bool uidOk = false;
        bool inodeOk = false;
        const int state = fields[3].toInt(&stateOk, 16);
        const uint uid = fields[uidField].toUInt(&uidOk);
        const quint64 inode = fields[inodeField].toULongLong(&inodeOk);
        if (!local || !remote || !stateOk || !uidOk || !inodeOk)
            continue;
        rows.push_back(TcpTableRow{local->second, remote->second, isLoopbackHex(local->first),
                                   isLoopbackHex(remote->first), state == listenState, uid, inode});
    }
    return rows;
}
