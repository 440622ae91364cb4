#pragma once

#include "services/browser/addon_peer_check.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <optional>

// Peers of ExtensionLink as they meet it on the loopback interface: a raw HTTP
// client for the header cases and a WebSocket client standing in for the add-on.

inline const QString extensionOrigin = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");
inline const QString firefoxOrigin = QStringLiteral("moz-extension://2f1c6e0a-7b3d-4c5e-9a8b-1d2e3f405162");

// The link's peer check for tests whose add-on is this test program: it is
// let in as the browser would be, and its program is not told.
inline PeerVerdict letThisProgramIn(const PeerClaim&)
{
    return {};
}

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

// The add-on's side of the link.
class AddonPeer {
public:
    explicit AddonPeer(const QString& origin = extensionOrigin);

    // Opens ws://127.0.0.1:port/, answers the link's challenge with a proof of
    // the code and checks the link's proof in return, as the add-on does.
    // True once both proofs held; false when the link turned it away (then
    // closeCode() tells why) or proved nothing.
    bool open(quint16 port, const QString& code, bool pasted = false);
    // Opens the WebSocket and waits for the link's challenge, without answering.
    std::optional<QString> openForChallenge(quint16 port);
    // Answers a challenge the way the add-on does, with the code given.
    void answer(const QString& code, const QString& challenge, bool pasted = false);
    quint16 closeCode() const { return _socket.closeCode(); }
    void send(const QString& text) { _socket.sendTextMessage(text); }
    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }
    bool waitClosed(int timeoutMs = 5000);
    const QStringList& received() const { return _received; }
    QWebSocket& socket() { return _socket; }

private:
    std::optional<QString> _nextFromLink(int timeoutMs = 5000);

    QWebSocket _socket;
    QStringList _received;
    // The add-on's challenge of the current connection, to check the link's proof against.
    QString _ownChallenge;
};
