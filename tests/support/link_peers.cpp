#include "support/link_peers.h"

#include "services/browser/pairing_proof.h"
#include "support/event_loop.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

QByteArray RawRequest::bytes() const
{
    QByteArray out = "GET " + target + " HTTP/1.1\r\n";
    if (host)
        out += "Host: " + *host + "\r\n";
    if (origin)
        out += "Origin: " + *origin + "\r\n";
    for (const QByteArray& header : headers)
        out += header + "\r\n";
    if (upgrade) {
        out += "Upgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    }
    return out + "\r\n";
}

namespace {

// True once the answer's head and, when it announces one, its whole body are in.
bool answerComplete(const QByteArray& data)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = data.first(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    if (at < 0)
        return true;
    const qsizetype lineEnd = head.indexOf("\r\n", at);
    const int length = head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
    return data.size() >= end + 4 + length;
}

}  // namespace

HttpAnswer exchangeBytes(quint16 port, const QList<QByteArray>& pieces)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    QByteArray data;
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        socket.flush();
        // Give the server a turn between pieces, so it sees them apart.
        waitUntil([] { return false; }, 30);
        data += socket.readAll();
    }
    waitUntil([&] {
        data += socket.readAll();
        return answerComplete(data) || socket.state() == QAbstractSocket::UnconnectedState;
    });
    data += socket.readAll();

    HttpAnswer answer;
    const qsizetype end = data.indexOf("\r\n\r\n");
    answer.head = end < 0 ? data : data.first(end);
    answer.body = end < 0 ? QByteArray() : data.sliced(end + 4);
    const QList<QByteArray> statusLine = answer.head.split('\n').first().split(' ');
    if (statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/1."))
        answer.status = statusLine[1].toInt();
    return answer;
}

AddonPeer::AddonPeer(const QString& origin) : _socket(origin)
{
    QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket,
                     [this](const QString& text) { _received.append(text); });
}

std::optional<QString> AddonPeer::_nextFromLink(int timeoutMs)
{
    const qsizetype before = _received.size();
    waitUntil([&] { return _received.size() > before || _socket.state() == QAbstractSocket::UnconnectedState; },
              timeoutMs);
    if (_received.size() == before)
        return std::nullopt;
    return _received.takeAt(before);
}

std::optional<QString> AddonPeer::openForChallenge(quint16 port)
{
    _socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    const std::optional<QString> first = _nextFromLink();
    if (!first)
        return std::nullopt;
    const QJsonObject message = QJsonDocument::fromJson(first->toUtf8()).object();
    if (message.value(QStringLiteral("type")).toString() != QStringLiteral("challenge"))
        return std::nullopt;
    return message.value(QStringLiteral("challenge")).toString();
}

void AddonPeer::answer(const QString& code, const QString& challenge, bool pasted)
{
    _ownChallenge = newChallenge();
    const QJsonObject answer{{QStringLiteral("type"), QStringLiteral("answer")},
                             {QStringLiteral("challenge"), _ownChallenge},
                             {QStringLiteral("proof"), addonProof(code, challenge, _ownChallenge)},
                             {QStringLiteral("pasted"), pasted}};
    send(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

bool AddonPeer::open(quint16 port, const QString& code, bool pasted)
{
    const std::optional<QString> challenge = openForChallenge(port);
    if (!challenge)
        return false;
    answer(code, *challenge, pasted);
    const std::optional<QString> reply = _nextFromLink();
    if (!reply)
        return false;
    const QJsonObject message = QJsonDocument::fromJson(reply->toUtf8()).object();
    return message.value(QStringLiteral("type")).toString() == QStringLiteral("proof") &&
           sameProof(message.value(QStringLiteral("proof")).toString(),
                     programProof(code, *challenge, _ownChallenge)) &&
           isOpen();
}

bool AddonPeer::waitClosed(int timeoutMs)
{
    return waitUntil([this] { return _socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}
