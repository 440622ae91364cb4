#pragma once

#include <QByteArray>

#include <optional>

// sway's IPC messages: "i3-ipc", the payload's length and the message's type
// (both native-endian u32), then the payload.

enum SwayMessageType : quint32 { swayRunCommand = 0, swaySubscribe = 2, swayGetTree = 4 };
// Set in the type of what sway sends on its own (events), not in answers.
constexpr quint32 swayEventBit = 0x80000000u;

QByteArray swayMessage(quint32 type, const QByteArray& payload);

struct SwayMessage {
    quint32 type = 0;
    QByteArray payload;
};

// One whole message taken off the front of a connection's buffer; nothing
// while it is still arriving.
std::optional<SwayMessage> takeSwayMessage(QByteArray& buffer);
