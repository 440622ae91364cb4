#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <optional>

// Peers of ExtensionLink as they meet it on the loopback interface: a raw HTTP
// client for the header cases and a WebSocket client standing in for the add-on.

inline const QString extensionOrigin = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");

// One request head, written out as given; std::nullopt leaves a header out.
struct RawRequest {
    QByteArray target;
    std::optional<QByteArray> host;
    std::optional<QByteArray> origin;
    bool upgrade = false;
    // Further header lines, written as given ("Sec-Fetch-Site: cross-site").
    QList<QByteArray> headers = {};

    QByteArray bytes() const;
};

struct HttpAnswer {
    int status = 0;  // 0 when no status line arrived
    QByteArray head;
    QByteArray body;
};

// Sends the bytes (in pieces, when given several) and reads one answer.
HttpAnswer exchangeBytes(quint16 port, const QList<QByteArray>& pieces);
inline HttpAnswer exchange(quint16 port, const RawRequest& request) { return exchangeBytes(port, {request.bytes()}); }

QByteArray codeTarget(const QString& code);

// The add-on's side of the link.
class AddonPeer {
public:
    explicit AddonPeer(const QString& origin = extensionOrigin);

    // Opens ws://127.0.0.1:port/?code=… and waits for the handshake to end.
    bool open(quint16 port, const QString& code);
    void send(const QString& text) { _socket.sendTextMessage(text); }
    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }
    bool waitClosed(int timeoutMs = 5000);
    const QStringList& received() const { return _received; }
    QWebSocket& socket() { return _socket; }

private:
    QWebSocket _socket;
    QStringList _received;
};
