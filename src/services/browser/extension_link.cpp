#include "services/browser/extension_link.h"

#include "services/browser/link_log.h"
#include "services/browser/pairing_code.h"

#include <QWebSocket>

namespace {

// The close reason that tells a replaced add-on not to hurry back.
const QString replacedReason = QStringLiteral("replaced");
// Why an add-on linked with the old code is sent away; it may say so to its user.
const QString newCodeReason = QStringLiteral("new code");

}  // namespace

ExtensionLink::ExtensionLink(QString code, quint16 port, const Clock& clock, QString pairedOrigin, QObject* parent)
    : QObject(parent), _listener(new LinkListener(port, this)),
      _gate(new PairingGate(std::move(code), clock, std::move(pairedOrigin), this))
{
    connect(_listener, &LinkListener::problemChanged, this, &ExtensionLink::changed);
    connect(_listener, &LinkListener::webSocket, this, &ExtensionLink::_accept);
    connect(_listener, &LinkListener::peerRefused, this, &ExtensionLink::peerRefused);
    connect(_gate, &PairingGate::pairedOriginChanged, this, &ExtensionLink::pairedOriginChanged);
    connect(_gate, &PairingGate::proven, this, &ExtensionLink::_adopt);
}

ExtensionLink::~ExtensionLink()
{
    // WebSockets go first: each still uses its TCP socket, which the server owns.
    for (QWebSocket* socket : findChildren<QWebSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect(this);
        delete socket;
    }
}

void ExtensionLink::renewCode()
{
    _gate->setCode(newPairingCode());
    emit codeChanged(_gate->code());
    if (QWebSocket* linked = _socket) {
        _socket = nullptr;
        _protocol.forgetTabs();
        linked->close(static_cast<QWebSocketProtocol::CloseCode>(closeWrongCode), newCodeReason);
    }
    linkLog(QStringLiteral("a new pairing code was made; the old one no longer pairs"));
    emit changed();
}

void ExtensionLink::closeTab(qint64 tabId)
{
    _send(TabProtocol::closeMessage(tabId));
}

void ExtensionLink::notice(qint64 tabId, const QString& text)
{
    _send(TabProtocol::noticeMessage(tabId, text));
}

void ExtensionLink::_accept(QWebSocket* socket)
{
    socket->setParent(this);
    const std::optional<LoopbackPeer> peer = _listener->takePeer(socket->peerPort());
    _programs.insert(socket, peer ? peer->program : QString());
    socket->setMaxAllowedIncomingMessageSize(maxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(maxFrameBytes);
    // A replaced or unproven socket may still deliver frames; only the
    // current one speaks for the browser.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (_gate->waitsForAnswer(socket))
            _gate->answer(socket, text);
        else if (socket == _socket)
            _onMessage(text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
        if (socket == _socket)
            linkLog(QStringLiteral("bad message: a binary frame"));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [socket] { linkLog(QStringLiteral("socket: ") + socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { _onSocketEnded(socket); });
    _gate->challenge(socket);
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
                            PairingGate::pairedElsewhereReason);
    }
    _socket = socket;
    _browserProgram = _programs.value(socket);
    _protocol.forgetBrowser();
    emit changed();
}

void ExtensionLink::_onSocketEnded(QWebSocket* socket)
{
    socket->deleteLater();
    _gate->forget(socket);
    _programs.remove(socket);
    if (socket != _socket)
        return;  // a replaced socket's late end changes nothing
    _socket = nullptr;
    _browserProgram.clear();
    _protocol.forgetTabs();
    emit changed();
}

void ExtensionLink::_onMessage(const QString& text)
{
    if (!_protocol.read(text))
        return;
    // A Chromium add-on saying it runs in Firefox (or the other way round)
    // would have the guard trust it with windows it cannot see.
    if (_socket && !_protocol.browser().isEmpty() && !helloFitsOrigin(_socket->origin(), _protocol.browser())) {
        linkLog(QStringLiteral("refused an add-on of %1 saying it runs in %2").arg(_socket->origin(), _protocol.browser()));
        _protocol.forgetBrowser();
        _socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not that browser"));
        return;
    }
    emit changed();
}

void ExtensionLink::_send(const QString& text)
{
    if (!_socket)
        return;
    const qint64 expected = text.toUtf8().size();
    const qint64 sent = _socket->sendTextMessage(text);
    if (sent != expected)
        linkLog(QStringLiteral("send failed: ") + _socket->errorString());
}
