#include "services/browser/extension_link.h"

#include "core/log.h"
#include "services/browser/pairing_proof.h"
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

// The two families of add-on origins: Chromium's and Firefox's.
bool isExtensionOrigin(const QString& origin)
{
    for (const QLatin1String scheme : {QLatin1String("chrome-extension://"), QLatin1String("moz-extension://")}) {
        if (origin.startsWith(scheme) && origin.size() > scheme.size())
            return true;
    }
    return false;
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

QString messageText(const nlohmann::ordered_json& message)
{
    return QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

ExtensionLink::ExtensionLink(QString code, quint16 port, const Clock& clock, QString pairedOrigin, QObject* parent)
    : QObject(parent), _code(std::move(code)), _port(port), _clock(clock),
      _upgrader(new QWebSocketServer(QStringLiteral("Quorvel"), QWebSocketServer::NonSecureMode, this)),
      _pairedOrigin(std::move(pairedOrigin))
{
    connect(_upgrader, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = _upgrader->nextPendingConnection())
            _challenge(socket, socket->origin());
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
    const bool extensionOrigin = head.origin && isExtensionOrigin(*head.origin);
    // Neither a web page nor a request meant for another host gets an answer
    // or a challenge, and neither counts as a wrong code: otherwise any page
    // could make the add-on wait with a few blind requests.
    if (!_addressedHere(head) || (head.origin && !extensionOrigin) || (head.upgrade && !extensionOrigin) ||
        fromAWebPage(head, extensionOrigin))
        return Answer::refused;
    return head.upgrade ? Answer::upgrade : Answer::plain;
}

bool ExtensionLink::_addressedHere(const RequestHead& head) const
{
    const QString host = head.host.value_or(QString()).toLower();
    const QString port = QString::number(_port);
    return host == QStringLiteral("127.0.0.1:") + port || host == QStringLiteral("localhost:") + port;
}

// The paired add-on is never made to wait: any local program can claim any
// origin, and it must not be able to lock the user's own add-on out.
bool ExtensionLink::_lockedOut(const QString& origin) const
{
    const bool paired = !_pairedOrigin.isEmpty() && origin == _pairedOrigin;
    return !paired && _lockedUntil && _clock.now() < *_lockedUntil;
}

void ExtensionLink::_countWrongCode(const QString& origin)
{
    if (!_pairedOrigin.isEmpty() && origin == _pairedOrigin)
        return;
    if (++_failures < wrongCodesBeforeLockout)
        return;
    _lockedUntil = _clock.now().addSecs(lockoutSeconds);
    _failures = 0;
}

void ExtensionLink::_challenge(QWebSocket* socket, const QString& origin)
{
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(maxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(maxFrameBytes);
    // A replaced or unproven socket may still deliver frames; only the
    // current one speaks for the browser.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (_pending.contains(socket))
            _onAnswer(socket, text);
        else if (socket == _socket)
            _onMessage(text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
        if (socket == _socket)
            logLine(logPrefix + QStringLiteral("bad message: a binary frame"));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [socket] { logLine(logPrefix + QStringLiteral("socket: ") + socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { _onSocketEnded(socket); });

    if (_lockedOut(origin)) {
        _turnAway(socket, closeLockedOut, QStringLiteral("locked out"));
        return;
    }
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, socket] {
        _turnAway(socket, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no answer"));
    });
    deadline->start(answerTimeoutMs);
    const QString challenge = newChallenge();
    _pending.insert(socket, Pending{origin, challenge, deadline});
    nlohmann::ordered_json message;
    message["type"] = "challenge";
    message["challenge"] = challenge.toStdString();
    socket->sendTextMessage(messageText(message));
}

// The one message an unproven socket may send: {"type": "answer", "challenge":
// the add-on's own challenge, "proof": its proof of the code, "pasted": true
// when the user has just pasted the code into it}.
void ExtensionLink::_onAnswer(QWebSocket* socket, const QString& text)
{
    const Pending pending = _pending.take(socket);
    delete pending.deadline;
    const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString addonChallenge = answer.value(QStringLiteral("challenge")).toString();
    const QString proof = answer.value(QStringLiteral("proof")).toString();
    if (answer.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("answer")) || !isChallenge(addonChallenge) ||
        !sameProof(proof, addonProof(_code, pending.challenge, addonChallenge))) {
        _countWrongCode(pending.origin);
        logLine(logPrefix + QStringLiteral("an add-on gave a wrong pairing code"));
        _turnAway(socket, closeWrongCode, QStringLiteral("wrong code"));
        return;
    }
    const bool pasted = answer.value(QStringLiteral("pasted")) == QJsonValue(true);
    const bool paired = !_pairedOrigin.isEmpty() && pending.origin == _pairedOrigin;
    if (!paired && !_pairedOrigin.isEmpty() && !pasted) {
        _turnAway(socket, closePairedElsewhere, QStringLiteral("paired elsewhere"));
        return;
    }
    if (!paired) {
        _failures = 0;
        _lockedUntil.reset();
    }
    nlohmann::ordered_json message;
    message["type"] = "proof";
    message["proof"] = programProof(_code, pending.challenge, addonChallenge).toStdString();
    socket->sendTextMessage(messageText(message));
    if (!paired) {
        _pairedOrigin = pending.origin;
        emit pairedOriginChanged(_pairedOrigin);
    }
    _adopt(socket, pending.origin);
}

void ExtensionLink::_turnAway(QWebSocket* socket, quint16 code, const QString& reason)
{
    if (const auto pending = _pending.constFind(socket); pending != _pending.cend()) {
        delete pending->deadline;
        _pending.erase(pending);
    }
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void ExtensionLink::_adopt(QWebSocket* socket, const QString& origin)
{
    if (QWebSocket* previous = _socket) {
        _socket = nullptr;
        // An add-on of another browser that the user paired by hand takes the
        // link over; the one it replaces must not hurry back to take it again.
        if (previous->origin() == origin)
            previous->close(QWebSocketProtocol::CloseCodeNormal, replacedReason);
        else
            previous->close(static_cast<QWebSocketProtocol::CloseCode>(closePairedElsewhere),
                            QStringLiteral("paired elsewhere"));
    }
    _socket = socket;
    _browser.clear();
    emit changed();
}

void ExtensionLink::_onSocketEnded(QWebSocket* socket)
{
    socket->deleteLater();
    _pending.remove(socket);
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
    const QString text = messageText(message);
    const qint64 expected = text.toUtf8().size();
    const qint64 sent = _socket->sendTextMessage(text);
    if (sent != expected)
        logLine(logPrefix + QStringLiteral("send failed: ") + _socket->errorString());
}
