#pragma once

#include "services/browser/addon_peer_check.h"

#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;
struct RequestHead;

// The add-on link before the WebSocket: a loopback HTTP server that reads each
// request head, answers what is not for it, and hands the add-on's upgrades
// to a WebSocket server. While another program holds the port it keeps trying.
class LinkListener : public QObject {
    Q_OBJECT

public:
    enum class Answer { refused, plain, upgrade };

    // While another program holds the port, listening is tried again this often.
    static constexpr int retryListenMs = 10'000;

    // Port 0 lets the system choose; port() then tells which it chose.
    explicit LinkListener(quint16 port, QObject* parent = nullptr);

    // Starts listening once; later calls do nothing while the server runs.
    void start();
    quint16 port() const { return _port; }
    bool listening() const { return _server != nullptr; }
    // Why the add-on cannot reach the program, for the user; empty while it can.
    const QString& problem() const { return _problem; }
    // How a request with this head is answered.
    Answer answer(const RequestHead& head) const;
    // Who may become the add-on's link; checkAddonPeer unless replaced.
    void setPeerCheck(PeerCheck check) { _peerCheck = std::move(check); }
    // The process found at the other end of an upgraded connection, by the
    // port it connected from; asked once, when its WebSocket is taken over.
    std::optional<LoopbackPeer> takePeer(quint16 peerPort) { return _peers.take(peerPort); }

signals:
    void problemChanged();
    // A connection asked to be the add-on and was turned away: what tried it.
    void peerRefused(const QString& who);
    // A WebSocket whose handshake has finished; the receiver takes it over.
    void webSocket(QWebSocket* socket);

private:
    void _cannotListen(const QString& error);
    void _onNewConnection();
    void _readHead(QTcpSocket* socket, QTimer* deadline);
    bool _addressedHere(const RequestHead& head) const;
    bool _peerAllowed(QTcpSocket* socket, const RequestHead& head);

    quint16 _port;
    QTcpServer* _server = nullptr;
    QWebSocketServer* _upgrader;
    QString _problem;
    QTimer* _retryListen = nullptr;
    PeerCheck _peerCheck = checkAddonPeer;
    QHash<quint16, std::optional<LoopbackPeer>> _peers;
};
