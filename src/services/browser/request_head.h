#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What the link server needs from one HTTP request head. Bytes arrive from any
// local program, so the reader is strict and bounded; it never looks at a body.
struct RequestHead {
    bool upgrade = false;           // asks to become a WebSocket
    std::optional<QString> host;    // the "Host" header, as sent
    std::optional<QString> origin;  // the "Origin" header, as sent
    // What the browser says of where the request comes from and how it was
    // made ("Sec-Fetch-Site", "Sec-Fetch-Mode"), as sent; absent outside browsers.
    std::optional<QString> fetchSite;
    std::optional<QString> fetchMode;
};

// A head longer than this is answered "400" instead of being buffered further.
inline constexpr qsizetype maxRequestHeadBytes = 16 * 1024;

// Length of the head (including its closing blank line) at the start of what
// has arrived so far, or nothing while the blank line has not come yet.
std::optional<qsizetype> requestHeadLength(QByteArrayView received);

// Reads a complete head (as measured by requestHeadLength); nothing when it is
// not a well-formed HTTP/1.x request head.
std::optional<RequestHead> parseRequestHead(QByteArrayView head);
