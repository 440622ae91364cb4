#pragma once

#include "core/clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QJsonObject;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocketServer;
struct RequestHead;

// One browser tab as the add-on reports it.
struct BrowserTab {
    qint64 id = 0;
    QString url;
    QString title;
    bool active = false;

    friend bool operator==(const BrowserTab&, const BrowserTab&) = default;
};

// The program's end of the browser add-on link: a loopback HTTP server that
// accepts one WebSocket from the add-on, keeps the add-on's latest tab list,
// and sends it "close" and "notice".
//
// Pairing never sends the code: the link sends each new WebSocket a fresh
// challenge, the add-on answers with a proof of the code and a challenge of its
// own, and the link proves the code back before anything else is said. The
// add-on (its origin) that pairs first is remembered; another add-on gets in
// only with a code the user has just pasted into it.
class ExtensionLink : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 8756;
    // Frames longer than this (in UTF-16 code units) are dropped unread.
    static constexpr qsizetype maxMessageChars = 4'194'304;
    // A frame of more UTF-8 bytes than this is refused by the socket before it
    // is buffered, and the connection ends: reading a frame costs nearly four
    // times its size in memory. The limit leaves room for every message within
    // the character limit whose text is mostly Latin script, and for slightly
    // longer ones to be read and dropped.
    static constexpr quint64 maxFrameBytes = 6 * 1024 * 1024;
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
    static constexpr int noticeSeconds = 6;
    // While another program holds the port, listening is tried again this often.
    static constexpr int retryListenMs = 10'000;

    // Port 0 lets the system choose (tests); port() then tells which it chose.
    // `pairedOrigin` is the add-on origin remembered from an earlier run;
    // empty when none has paired yet.
    explicit ExtensionLink(QString code, quint16 port = defaultPort, const Clock& clock = SystemClock::instance(),
                           QString pairedOrigin = {}, QObject* parent = nullptr);
    ~ExtensionLink() override;

    // Starts listening once; later calls do nothing while the server runs.
    // When the port cannot be had, `problem()` says so for the user and the
    // link keeps trying every `retryListenMs`.
    void start();
    void closeTab(qint64 tabId);
    void notice(qint64 tabId, const QString& text);

    const QList<BrowserTab>& tabs() const { return _tabs; }
    bool connected() const { return _socket != nullptr; }
    const QString& browser() const { return _browser; }
    // The origin of the add-on that paired last ("chrome-extension://…" or
    // "moz-extension://…"); empty before any has.
    const QString& pairedOrigin() const { return _pairedOrigin; }
    quint16 port() const { return _port; }
    bool listening() const { return _server != nullptr; }
    // Why the add-on cannot reach the program, for the user; empty while it can.
    const QString& problem() const { return _problem; }

signals:
    void changed();
    // The user paired another add-on: the program keeps its origin for later runs.
    void pairedOriginChanged(const QString& origin);

private:
    enum class Answer { refused, plain, upgrade };

    // A WebSocket that has not yet proved the code.
    struct Pending {
        QString origin;
        QString challenge;
        QTimer* deadline;
    };

    // The fuzz target and the benchmark drive the two handlers without sockets.
    friend class ExtensionLinkProbe;

    void _onNewConnection();
    void _readHead(QTcpSocket* socket, QTimer* deadline);
    Answer _onRequest(const RequestHead& head);
    bool _addressedHere(const RequestHead& head) const;
    bool _lockedOut(const QString& origin) const;
    void _countWrongCode(const QString& origin);
    void _challenge(QWebSocket* socket, const QString& origin);
    void _onAnswer(QWebSocket* socket, const QString& text);
    void _turnAway(QWebSocket* socket, quint16 code, const QString& reason);
    void _adopt(QWebSocket* socket, const QString& origin);
    void _onSocketEnded(QWebSocket* socket);
    void _onMessage(const QString& text);
    void _onHello(const QJsonObject& message);
    void _onTabs(const QJsonObject& message);
    void _send(const nlohmann::ordered_json& message);

    const QString _code;
    quint16 _port;
    const Clock& _clock;
    int _failures = 0;
    std::optional<QDateTime> _lockedUntil;
    QTcpServer* _server = nullptr;
    QWebSocketServer* _upgrader;
    QPointer<QWebSocket> _socket;
    QHash<QWebSocket*, Pending> _pending;
    QString _pairedOrigin;
    QList<BrowserTab> _tabs;
    QString _browser;
    QString _problem;
    QTimer* _retryListen = nullptr;
};
