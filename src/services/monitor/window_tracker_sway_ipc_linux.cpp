/*
 * Frames requests for sway and cuts the byte stream that comes back into messages, with the caller
 * keeping the buffer between reads.
 */
#include "services/monitor/window_tracker_sway_ipc.h"

#include <QByteArrayView>

#include <cstring>

namespace {

constexpr QByteArrayView magic = "i3-ipc";
constexpr qsizetype headerSize = 6 + 2 * sizeof(quint32);

} // namespace

QByteArray swayMessage(quint32 type, const QByteArray& payload)
{
    QByteArray bytes(magic.data(), magic.size());
    const quint32 header[2] = {static_cast<quint32>(payload.size()), type};
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    return bytes + payload;
}

std::optional<SwayMessage> takeSwayMessage(QByteArray& buffer)
{
    if (buffer.size() < headerSize)
        return std::nullopt;
    quint32 header[2];
    std::memcpy(header, buffer.constData() + magic.size(), sizeof header);
    // A 5-byte payload needs 19 bytes in all; with fewer, the buffer stays untouched and the
    // header is read again on the next call.
    if (buffer.size() < headerSize + static_cast<qsizetype>(header[0]))
        return std::nullopt;
    SwayMessage taken{header[1], buffer.mid(headerSize, header[0])};
    buffer.remove(0, headerSize + header[0]);
    return taken;
}
