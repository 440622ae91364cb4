#include "support/firestore_fake.h"

#include <QTcpSocket>

namespace {
const QString documentsPrefix = QStringLiteral("/v1/projects/test-project/databases/(default)/documents/");
}

FirestoreFake::FirestoreFake()
{
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the Firestore stand-in could not listen");
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            ++_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                _buffers.remove(socket);
                _waiting.removeIf([socket](const Waiting& w) { return w.socket == socket; });
                socket->deleteLater();
            });
        }
    });
}

QString FirestoreFake::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

QString FirestoreFake::sessionPath(const QString& key)
{
    return documentsPrefix + QStringLiteral("phoneSessions/") + key;
}

QString FirestoreFake::phoneStatePath(const QString& key)
{
    return sessionPath(key) + QStringLiteral("/phone/state");
}

QList<FirestoreFake::Request> FirestoreFake::requests(const QByteArray& method) const
{
    QList<Request> matching;
    for (const Request& request : _requests)
        if (request.method == method)
            matching.append(request);
    return matching;
}

void FirestoreFake::setPhoneState(const QString& key, const QString& st)
{
    setDocument(phoneStatePath(key), {{"st", {{"stringValue", st.toStdString()}}}});
}

void FirestoreFake::failNext(const QByteArray& method, int status, int times, const QString& path)
{
    _failures.append({method, path, status, times});
}

void FirestoreFake::release(const QByteArray& method)
{
    _held.remove(method);
    const QList<Waiting> waiting = std::exchange(_waiting, {});
    for (const Waiting& w : waiting) {
        if (w.request.method == method)
            _answer(w.socket, w.request);
        else
            _waiting.append(w);
    }
}

void FirestoreFake::_read(QTcpSocket* socket)
{
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = requestLine.value(0);
        request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(requestLine.value(1)));
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        _requests.append(request);
        if (_held.value(request.method))
            _waiting.append({socket, request});
        else
            _answer(socket, request);
    }
}

void FirestoreFake::_answer(QTcpSocket* socket, const Request& request)
{
    for (qsizetype i = 0; i < _failures.size(); ++i) {
        Failure& failure = _failures[i];
        if (failure.method != request.method || (!failure.path.isEmpty() && failure.path != request.path))
            continue;
        const int status = failure.status;
        if (--failure.times == 0)
            _failures.removeAt(i);
        if (status == 0)
            return;
        _reply(socket, status, R"({"error":{"message":"failing on purpose"}})");
        return;
    }

    const std::string name = request.path.mid(QStringLiteral("/v1/").size()).toStdString();
    if (request.method == "PATCH") {
        const nlohmann::json document = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (document.is_discarded() || !document.contains("fields")) {
            _reply(socket, 400, R"({"error":{"code":400,"status":"INVALID_ARGUMENT"}})");
            return;
        }
        _documents.insert(request.path, document["fields"]);
        const nlohmann::json answer{{"name", name},
                                    {"fields", document["fields"]},
                                    {"createTime", "2024-03-04T10:00:00.000000Z"},
                                    {"updateTime", "2024-03-04T10:00:00.000000Z"}};
        _reply(socket, 200, QByteArray::fromStdString(answer.dump()));
    } else if (request.method == "GET") {
        if (!_documents.contains(request.path)) {
            _reply(socket, 404,
                   R"({"error":{"code":404,"message":"Document not found","status":"NOT_FOUND"}})");
            return;
        }
        const nlohmann::json answer{{"name", name}, {"fields", _documents.value(request.path)}};
        _reply(socket, 200, QByteArray::fromStdString(answer.dump()));
    } else if (request.method == "DELETE") {
        _documents.remove(request.path);
        _reply(socket, 200, "{}");
    } else {
        _reply(socket, 405, "{}");
    }
}

void FirestoreFake::_reply(QTcpSocket* socket, int status, const QByteArray& body)
{
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    head += "Content-Type: application/json; charset=UTF-8\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
}
