#include "services/browser/pairing_gate.h"

#include "services/browser/link_log.h"
#include "services/browser/pairing_proof.h"
#include "services/browser/wire_json.h"

#include <QTimer>
#include <QWebSocket>

namespace {

// The text of a string field; empty when it is absent or holds something else.
QString textOf(const nlohmann::ordered_json& object, const char* key)
{
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string())
        return {};
    return QString::fromStdString(value->get<std::string>());
}

bool isTrue(const nlohmann::ordered_json& object, const char* key)
{
    const auto value = object.find(key);
    return value != object.end() && value->is_boolean() && value->get<bool>();
}

}  // namespace

PairingGate::PairingGate(QString code, const Clock& clock, QString pairedOrigin, QObject* parent)
    : QObject(parent), _code(std::move(code)), _clock(clock), _pairedOrigin(std::move(pairedOrigin))
{
}

void PairingGate::challenge(QWebSocket* socket)
{
    const QString origin = socket->origin();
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
    socket->sendTextMessage(wireJsonText(message));
}

// {"type": "answer", "challenge": the add-on's own challenge, "proof": its
// proof of the code, "pasted": true when the user has just pasted the code
// into it}.
void PairingGate::answer(QWebSocket* socket, const QString& text)
{
    const Pending pending = _pending.take(socket);
    delete pending.deadline;
    // Anything but a JSON object reads as one without fields: a wrong code.
    const nlohmann::ordered_json answer = readWireJson(text).value_or(nlohmann::ordered_json::object());
    const QString addonChallenge = textOf(answer, "challenge");
    if (textOf(answer, "type") != QLatin1String("answer") || !isChallenge(addonChallenge) ||
        !sameProof(textOf(answer, "proof"), addonProof(_code, pending.challenge, addonChallenge))) {
        _countWrongCode(pending.origin);
        linkLog(QStringLiteral("an add-on gave a wrong pairing code"));
        _turnAway(socket, closeWrongCode, QStringLiteral("wrong code"));
        return;
    }
    const bool paired = _isPaired(pending.origin);
    if (!paired && !_pairedOrigin.isEmpty() && !isTrue(answer, "pasted")) {
        _turnAway(socket, closePairedElsewhere, pairedElsewhereReason);
        return;
    }
    if (!paired) {
        _failures = 0;
        _lockedUntil.reset();
    }
    nlohmann::ordered_json message;
    message["type"] = "proof";
    message["proof"] = programProof(_code, pending.challenge, addonChallenge).toStdString();
    socket->sendTextMessage(wireJsonText(message));
    if (!paired) {
        _pairedOrigin = pending.origin;
        emit pairedOriginChanged(_pairedOrigin);
    }
    emit proven(socket, pending.origin);
}

bool PairingGate::_isPaired(const QString& origin) const
{
    return !_pairedOrigin.isEmpty() && origin == _pairedOrigin;
}

// The paired add-on is never made to wait: any local program can claim any
// origin, and it must not be able to lock the user's own add-on out.
bool PairingGate::_lockedOut(const QString& origin) const
{
    return !_isPaired(origin) && _lockedUntil && _clock.now() < *_lockedUntil;
}

void PairingGate::_countWrongCode(const QString& origin)
{
    if (_isPaired(origin))
        return;
    if (++_failures < wrongCodesBeforeLockout)
        return;
    _lockedUntil = _clock.now().addSecs(lockoutSeconds);
    _failures = 0;
}

void PairingGate::_turnAway(QWebSocket* socket, quint16 code, const QString& reason)
{
    if (const auto pending = _pending.constFind(socket); pending != _pending.cend()) {
        delete pending->deadline;
        _pending.erase(pending);
    }
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}
