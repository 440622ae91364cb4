#include "services/browser/link_listener.h"

#include "services/browser/link_log.h"
#include "services/browser/request_head.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace {

// A peer that opens a connection and never finishes its request head is cut off.
constexpr int headTimeoutMs = 10'000;

QByteArray statusResponse(int status, const char* reason)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QByteArray plainResponse()
{
    const QByteArray body = R"({"quorvel":true})";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers and hangs up; what the peer sent beyond its head is discarded first
// so the kernel closes gently and the peer gets to read the answer.
void answerAndClose(QTcpSocket* socket, const QByteArray& response)
{
    socket->readAll();
    socket->write(response);
    socket->disconnectFromHost();
}

// A browser marks what a page sends: no-cors requests carry no Origin at all,
// but their fetch metadata still tells them from the add-on's own. Chromium
// marks the add-on's requests "none"; Firefox marks them "same-origin", which
// a page could only earn by being served from this port.
bool fromAWebPage(const RequestHead& head, bool extensionOrigin)
{
    if (head.fetchMode && head.fetchMode->compare(QLatin1String("no-cors"), Qt::CaseInsensitive) == 0)
        return true;
    if (!head.fetchSite || extensionOrigin)
        return false;
    return head.fetchSite->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0 &&
           head.fetchSite->compare(QLatin1String("same-origin"), Qt::CaseInsensitive) != 0;
}

}  // namespace

LinkListener::LinkListener(quint16 port, QObject* parent)
    : QObject(parent), _port(port),
      _upgrader(new QWebSocketServer(QStringLiteral("Quorvel"), QWebSocketServer::NonSecureMode, this))
{
    connect(_upgrader, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = _upgrader->nextPendingConnection())
            emit webSocket(socket);
    });
}

void LinkListener::start()
{
    if (_server)
        return;
    auto* server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, _port)) {
        const QString error = server->errorString();
        delete server;
        _cannotListen(error);
        return;
    }
    _server = server;
    _port = server->serverPort();
    connect(server, &QTcpServer::newConnection, this, &LinkListener::_onNewConnection);
    connect(server, &QTcpServer::acceptError, this,
            [this] { linkLog(QStringLiteral("server error: ") + _server->errorString()); });
    linkLog(QStringLiteral("listening on 127.0.0.1:%1").arg(_port));
    if (_retryListen) {
        delete _retryListen;
        _retryListen = nullptr;
    }
    if (!_problem.isEmpty()) {
        _problem.clear();
        emit problemChanged();
    }
}

void LinkListener::_cannotListen(const QString& error)
{
    // Who holds the port can change between tries; the text follows it.
    const std::optional<LoopbackPeer> holder = portHolder(_port);
    const QString holderText = holder ? QStringLiteral(" (%1)").arg(describePeer(holder)) : QString();
    const QString problem = QStringLiteral("The add-on cannot reach Quorvel: another program is using port %1%2. "
                                           "Windows are still locked; tabs will be once the port is free.")
                                .arg(_port)
                                .arg(holderText);
    if (problem != _problem) {
        linkLog(QStringLiteral("could not listen on 127.0.0.1:%1 (%2). %3 holds the port: tabs are not guarded "
                               "until it is free, windows still are.")
                    .arg(_port)
                    .arg(error, holder ? describePeer(holder) : QStringLiteral("Another program")));
        _problem = problem;
        emit problemChanged();
    }
    if (!_retryListen) {
        _retryListen = new QTimer(this);
        _retryListen->setObjectName(QStringLiteral("retryListen"));
        _retryListen->setInterval(retryListenMs);
        connect(_retryListen, &QTimer::timeout, this, &LinkListener::start);
    }
    _retryListen->start();
}

void LinkListener::_onNewConnection()
{
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline->start(headTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, deadline] { _readHead(socket, deadline); });
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
    }
}

// The head is only peeked at: an upgrade hands the socket to the WebSocket
// server with the head still unread, for it to answer the handshake.
void LinkListener::_readHead(QTcpSocket* socket, QTimer* deadline)
{
    const QByteArray received = socket->peek(maxRequestHeadBytes);
    const std::optional<qsizetype> length = requestHeadLength(received);
    if (!length && received.size() < maxRequestHeadBytes)
        return;  // wait for the rest

    delete deadline;
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const std::optional<RequestHead> head = length ? parseRequestHead(received.first(*length)) : std::nullopt;
    if (!head) {
        answerAndClose(socket, statusResponse(400, "Bad Request"));
        return;
    }
    switch (answer(*head)) {
    case Answer::refused:
        answerAndClose(socket, statusResponse(403, "Forbidden"));
        break;
    case Answer::plain:
        answerAndClose(socket, plainResponse());
        break;
    case Answer::upgrade:
        if (!_peerAllowed(socket, *head)) {
            answerAndClose(socket, statusResponse(403, "Forbidden"));
            break;
        }
        disconnect(socket, nullptr, this, nullptr);  // from now on the WebSocket server owns it
        _upgrader->handleConnection(socket);
        break;
    }
}

LinkListener::Answer LinkListener::answer(const RequestHead& head) const
{
    const bool extensionOrigin = head.origin && addonBuildOf(*head.origin) != AddonBuild::none;
    // Neither a web page nor a request meant for another host gets an answer
    // or a challenge, and neither counts as a wrong code: otherwise any page
    // could make the add-on wait with a few blind requests.
    if (!_addressedHere(head) || (head.origin && !extensionOrigin) || (head.upgrade && !extensionOrigin) ||
        fromAWebPage(head, extensionOrigin))
        return Answer::refused;
    return head.upgrade ? Answer::upgrade : Answer::plain;
}

bool LinkListener::_peerAllowed(QTcpSocket* socket, const RequestHead& head)
{
    const PeerVerdict verdict = _peerCheck(PeerClaim{head.origin.value_or(QString()), socket->peerPort(), _port});
    if (!verdict.allowed()) {
        const QString who = describePeer(verdict.peer);
        linkLog(QStringLiteral("refused %1 as the add-on: %2").arg(who, verdict.refusal));
        emit peerRefused(who);
        return false;
    }
    // An entry whose WebSocket never came is replaced by the next connection
    // from the same port.
    _peers.insert(socket->peerPort(), verdict.peer);
    return true;
}

bool LinkListener::_addressedHere(const RequestHead& head) const
{
    const QString host = head.host.value_or(QString()).toLower();
    const QString port = QString::number(_port);
    return host == QStringLiteral("127.0.0.1:") + port || host == QStringLiteral("localhost:") + port;
}
