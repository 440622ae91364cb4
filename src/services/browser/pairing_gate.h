#pragma once

#include "core/clock.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QObject>
#include <QString>

#include <optional>

class QTimer;
class QWebSocket;

// Lets a new WebSocket speak for the browser only once it has proved the
// pairing code. Pairing never sends the code: the gate sends the socket a
// fresh challenge, the add-on answers with a proof of the code and a challenge
// of its own, and the gate proves the code back. The add-on (its origin) that
// pairs first is remembered; another add-on gets in only with a code the user
// has just pasted into it. Wrong answers in a row make add-ons other than the
// paired one wait.
class PairingGate : public QObject {
    Q_OBJECT

public:
    // Wrong answers from add-ons other than the paired one, in a row, before
    // such add-ons wait: the paired add-on itself is never made to wait.
    static constexpr int wrongCodesBeforeLockout = 10;
    static constexpr qint64 lockoutSeconds = 60;
    // A WebSocket that has not answered its challenge by then is closed.
    static constexpr int answerTimeoutMs = 10'000;
    // WebSocket close codes that tell the add-on why it was turned away.
    static constexpr quint16 closeWrongCode = 4001;
    static constexpr quint16 closePairedElsewhere = 4009;
    static constexpr quint16 closeLockedOut = 4029;
    static constexpr QLatin1String pairedElsewhereReason{"paired elsewhere"};

    // `pairedOrigin` is the add-on origin remembered from an earlier run;
    // empty when none has paired yet.
    PairingGate(QString code, const Clock& clock, QString pairedOrigin, QObject* parent = nullptr);

    // The origin of the add-on that paired last; empty before any has.
    const QString& pairedOrigin() const { return _pairedOrigin; }
    const QString& code() const { return _code; }
    // From now on only `code` is proof; a socket still answering the old
    // code's challenge is turned away as one with a wrong code.
    void setCode(QString code) { _code = std::move(code); }
    // Sends the socket its challenge, or turns it away while add-ons wait.
    void challenge(QWebSocket* socket);
    // True while the socket has been challenged and not yet answered.
    bool waitsForAnswer(QWebSocket* socket) const { return _pending.contains(socket); }
    // The one message an unproven socket may send.
    void answer(QWebSocket* socket, const QString& text);
    // The socket has ended: its challenge is void.
    void forget(QWebSocket* socket) { _pending.remove(socket); }

signals:
    // The socket proved the code; it speaks for `origin` from now on.
    void proven(QWebSocket* socket, const QString& origin);
    // The user paired another add-on: the program keeps its origin for later runs.
    void pairedOriginChanged(const QString& origin);

private:
    // A WebSocket that has not yet proved the code.
    struct Pending {
        QString origin;
        QString challenge;
        QTimer* deadline;
    };

    bool _isPaired(const QString& origin) const;
    bool _lockedOut(const QString& origin) const;
    void _countWrongCode(const QString& origin);
    void _turnAway(QWebSocket* socket, quint16 code, const QString& reason);

    QString _code;
    const Clock& _clock;
    int _failures = 0;
    std::optional<QDateTime> _lockedUntil;
    QHash<QWebSocket*, Pending> _pending;
    QString _pairedOrigin;
};
