#include "support/release_server.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

ReleaseServer::ReleaseServer(TestCertificate identity) : _identity(std::move(identity)) {}

bool ReleaseServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

QString ReleaseServer::address(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void ReleaseServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(_identity.certificate);
    tls.setPrivateKey(_identity.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(tls);
    ++_openConnections;
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        --_openConnections;
        socket->deleteLater();
    });
    // One request per connection: every answer closes it.
    auto request = std::make_shared<std::optional<QByteArray>>(QByteArray());
    connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
        if (!request->has_value())
            return;
        (*request)->append(socket->readAll());
        if (!(*request)->contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = (*request)->left((*request)->indexOf("\r\n")).split(' ');
        request->reset();
        _answer(socket, requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString());
    });
    socket->startServerEncryption();
}

void ReleaseServer::_answer(QSslSocket* socket, const QString& path)
{
    _requested.append(path);
    const ScriptedReply reply = _replies.value(path, ScriptedReply{.status = 404});
    if (reply.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += reply.announceLength ? "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n"
                                 : QByteArray("Transfer-Encoding: chunked\r\n");
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    _sendPieces(socket, reply, 0);
}

void ReleaseServer::_sendPieces(QSslSocket* socket, const ScriptedReply& reply, qsizetype sent)
{
    const qsizetype pieceSize = std::max<qsizetype>(1, (reply.body.size() + reply.pieces - 1) / reply.pieces);
    qsizetype end = std::min(reply.body.size(), sent + pieceSize);
    for (const qsizetype stop : {reply.silentAfter, reply.cutAfter})
        if (stop >= sent && stop < end)
            end = stop;
    if (end > sent) {
        const QByteArray piece = reply.body.mid(sent, end - sent);
        socket->write(reply.announceLength ? piece
                                           : QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    }
    if (end == reply.silentAfter)
        return;
    if (end == reply.cutAfter || end == reply.body.size()) {
        if (end == reply.body.size() && !reply.announceLength)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    QTimer::singleShot(reply.gapMs, socket, [this, socket, reply, end] { _sendPieces(socket, reply, end); });
}
