#include "services/browser/extension_link.h"

#include "core/log.h"
#include "services/browser/pairing_code.h"
#include "services/browser/request_head.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

const QString logPrefix = QStringLiteral("[Extension] ");

// A peer that opens a connection and never finishes its request head is cut off.
constexpr int headTimeoutMs = 10'000;

// The close reason that tells a replaced add-on not to hurry back.
const QString replacedReason = QStringLiteral("replaced");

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

// The text of a string field: empty when absent or null, nothing when it holds
// something else.
std::optional<QString> textField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A tab id: a number with its fraction dropped, 0 when absent; nothing for
// anything else, or for a number no integer can hold.
std::optional<qint64> idField(const QJsonObject& object)
{
    const QJsonValue value = object.value(QStringLiteral("id"));
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    constexpr double limit = 9'007'199'254'740'992.0;  // 2^53: every integer below is exact
    if (!std::isfinite(number) || std::abs(number) > limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<BrowserTab> readTab(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<qint64> id = idField(object);
    const std::optional<QString> url = textField(object, QStringLiteral("url"));
    const std::optional<QString> title = textField(object, QStringLiteral("title"));
    if (!id || !url || !title)
        return std::nullopt;
    return BrowserTab{*id, *url, *title, object.value(QStringLiteral("active")) == QJsonValue(true)};
}

// A browser marks what a page sends: no-cors requests carry no Origin at all,
// but their fetch metadata still tells them from the add-on's own.
bool fromAWebPage(const RequestHead& head, bool extensionOrigin)
{
    if (head.fetchMode && head.fetchMode->compare(QLatin1String("no-cors"), Qt::CaseInsensitive) == 0)
        return true;
    return head.fetchSite && head.fetchSite->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0 &&
           !extensionOrigin;
}

}  // namespace

ExtensionLink::ExtensionLink(QString code, quint16 port, const Clock& clock, QObject* parent)
    : QObject(parent), _code(std::move(code)), _port(port), _clock(clock),
      _upgrader(new QWebSocketServer(QStringLiteral("Quorvel"), QWebSocketServer::NonSecureMode, this))
{
    connect(_upgrader, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = _upgrader->nextPendingConnection())
            _adopt(socket);
    });
}

ExtensionLink::~ExtensionLink()
{
    // WebSockets go first: each still uses its TCP socket, which the server owns.
    for (QWebSocket* socket : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect(this);
        delete socket;
    }
}

void ExtensionLink::start()
{
    if (_server)
        return;
    auto* server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, _port)) {
        const bool firstTime = _problem.isEmpty();
        _problem = QStringLiteral("The add-on cannot reach Quorvel: another program is using port %1. Windows are "
                                  "still locked; tabs will be once the port is free.")
                       .arg(_port);
        if (firstTime) {
            logLine(logPrefix + QStringLiteral("could not listen on 127.0.0.1:%1 (%2). Another program holds the "
                                               "port: tabs are not guarded until it is free, windows still are.")
                                    .arg(_port)
                                    .arg(server->errorString()));
            emit changed();
        }
        delete server;
        if (!_retryListen) {
            _retryListen = new QTimer(this);
            _retryListen->setObjectName(QStringLiteral("retryListen"));
            _retryListen->setInterval(retryListenMs);
            connect(_retryListen, &QTimer::timeout, this, &ExtensionLink::start);
        }
        _retryListen->start();
        return;
    }
    _server = server;
    _port = server->serverPort();
    connect(server, &QTcpServer::newConnection, this, &ExtensionLink::_onNewConnection);
    connect(server, &QTcpServer::acceptError, this, [this] {
        logLine(logPrefix + QStringLiteral("server error: ") + _server->errorString());
    });
    logLine(logPrefix + QStringLiteral("listening on 127.0.0.1:%1").arg(_port));
    if (_retryListen) {
        delete _retryListen;
        _retryListen = nullptr;
    }
    if (!_problem.isEmpty()) {
        _problem.clear();
        emit changed();
    }
}

void ExtensionLink::closeTab(qint64 tabId)
{
    nlohmann::ordered_json message;
    message["type"] = "close";
    message["tabId"] = tabId;
    _send(message);
}

void ExtensionLink::notice(qint64 tabId, const QString& text)
{
    nlohmann::ordered_json message;
    message["type"] = "notice";
    message["tabId"] = tabId;
    message["text"] = text.toStdString();
    message["seconds"] = noticeSeconds;
    _send(message);
}

void ExtensionLink::_onNewConnection()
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
void ExtensionLink::_readHead(QTcpSocket* socket, QTimer* deadline)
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
    switch (_onRequest(*head)) {
    case Answer::refused:
        answerAndClose(socket, statusResponse(403, "Forbidden"));
        break;
    case Answer::lockedOut:
        answerAndClose(socket, statusResponse(429, "Too Many Requests"));
        break;
    case Answer::plain:
        answerAndClose(socket, plainResponse());
        break;
    case Answer::upgrade:
        disconnect(socket, nullptr, this, nullptr);  // from now on the WebSocket server owns it
        _upgrader->handleConnection(socket);
        break;
    }
}

ExtensionLink::Answer ExtensionLink::_onRequest(const RequestHead& head)
{
    const bool extensionOrigin = head.origin && head.origin->startsWith(QStringLiteral("chrome-extension://"));
    // Neither a web page nor a request meant for another host may reach the
    // code check, and neither counts as a wrong code: otherwise any page
    // could lock the add-on out with a few blind requests.
    if (!_addressedHere(head) || (head.origin && !extensionOrigin) || (head.upgrade && !extensionOrigin) ||
        fromAWebPage(head, extensionOrigin))
        return Answer::refused;
    if (_lockedUntil && _clock.now() < *_lockedUntil)
        return Answer::lockedOut;
    if (!sameCode(head.code, _code)) {
        _countWrongCode();
        return Answer::refused;
    }
    _failures = 0;
    _lockedUntil.reset();
    return head.upgrade ? Answer::upgrade : Answer::plain;
}

bool ExtensionLink::_addressedHere(const RequestHead& head) const
{
    const QString host = head.host.value_or(QString()).toLower();
    const QString port = QString::number(_port);
    return host == QStringLiteral("127.0.0.1:") + port || host == QStringLiteral("localhost:") + port;
}

void ExtensionLink::_countWrongCode()
{
    if (++_failures < wrongCodesBeforeLockout)
        return;
    _lockedUntil = _clock.now().addSecs(lockoutSeconds);
    _failures = 0;
}

void ExtensionLink::_adopt(QWebSocket* socket)
{
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(maxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(maxFrameBytes);
    if (QWebSocket* previous = _socket) {
        _socket = nullptr;
        previous->close(QWebSocketProtocol::CloseCodeNormal, replacedReason);
    }
    _socket = socket;

    // A replaced socket may still deliver frames before it ends; only the
    // current one speaks for the browser.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == _socket)
            _onMessage(text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
        if (socket == _socket)
            logLine(logPrefix + QStringLiteral("bad message: a binary frame"));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [socket] { logLine(logPrefix + QStringLiteral("socket: ") + socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { _onSocketEnded(socket); });
    emit changed();
}

void ExtensionLink::_onSocketEnded(QWebSocket* socket)
{
    socket->deleteLater();
    if (socket != _socket)
        return;  // a replaced socket's late end changes nothing
    _socket = nullptr;
    _tabs.clear();
    emit changed();
}

void ExtensionLink::_onMessage(const QString& text)
{
    if (text.size() > maxMessageChars) {
        logLine(logPrefix + QStringLiteral("bad message: longer than %1 characters").arg(maxMessageChars));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        logLine(logPrefix + QStringLiteral("bad message: %1 at offset %2").arg(error.errorString()).arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        logLine(logPrefix + QStringLiteral("bad message: not a JSON object"));
        return;
    }
    const QJsonObject message = document.object();
    const QJsonValue type = message.value(QStringLiteral("type"));
    if (type == QJsonValue(QStringLiteral("hello")))
        _onHello(message);
    else if (type == QJsonValue(QStringLiteral("tabs")))
        _onTabs(message);
}

void ExtensionLink::_onHello(const QJsonObject& message)
{
    const QJsonValue given = message.value(QStringLiteral("browser"));
    if (!given.isUndefined() && !given.isNull() && !given.isString()) {
        logLine(logPrefix + QStringLiteral("bad message: \"browser\" is not text"));
        return;
    }
    const QString name = given.isString() ? given.toString() : QStringLiteral("Browser");
    logLine(logPrefix + name + QStringLiteral(" connected"));
    if (name == _browser)
        return;
    _browser = name;
    emit changed();
}

void ExtensionLink::_onTabs(const QJsonObject& message)
{
    const QJsonValue given = message.value(QStringLiteral("tabs"));
    QList<BrowserTab> tabs;
    if (!given.isUndefined() && !given.isNull()) {
        if (!given.isArray()) {
            logLine(logPrefix + QStringLiteral("bad message: \"tabs\" is not a list"));
            return;
        }
        const QJsonArray list = given.toArray();
        tabs.reserve(list.size());
        for (const QJsonValue& entry : list) {
            std::optional<BrowserTab> tab = readTab(entry);
            if (!tab) {
                logLine(logPrefix + QStringLiteral("bad message: tab %1 is not a tab object").arg(tabs.size()));
                return;
            }
            tabs.append(std::move(*tab));
        }
    }
    if (tabs == _tabs)
        return;
    _tabs = std::move(tabs);
    emit changed();
}

void ExtensionLink::_send(const nlohmann::ordered_json& message)
{
    if (!_socket)
        return;
    const QString text = QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    const qint64 expected = text.toUtf8().size();
    const qint64 sent = _socket->sendTextMessage(text);
    if (sent != expected)
        logLine(logPrefix + QStringLiteral("send failed: ") + _socket->errorString());
}
