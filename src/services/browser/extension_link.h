#pragma once

#include "core/clock.h"
#include "services/browser/browser_tab.h"
#include "services/browser/link_listener.h"
#include "services/browser/pairing_gate.h"
#include "services/browser/tab_protocol.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

// The program's end of the browser add-on link: a loopback HTTP server that
// accepts one WebSocket from the add-on, keeps the add-on's latest tab list,
// and sends it "close" and "notice". It ties together the listener (HTTP up to
// the upgrade), the pairing gate (which WebSocket may speak) and the tab
// protocol (what the paired one says), and decides which proven WebSocket
// speaks for the browser: the one proven last.
class ExtensionLink : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 8756;
    static constexpr qsizetype maxMessageChars = TabProtocol::maxMessageChars;
    // A frame of more UTF-8 bytes than this is refused by the socket before it
    // is buffered, and the connection ends: reading a frame costs nearly four
    // times its size in memory. The limit leaves room for every message within
    // the character limit whose text is mostly Latin script, and for slightly
    // longer ones to be read and dropped.
    static constexpr quint64 maxFrameBytes = 6 * 1024 * 1024;
    static constexpr int wrongCodesBeforeLockout = PairingGate::wrongCodesBeforeLockout;
    static constexpr qint64 lockoutSeconds = PairingGate::lockoutSeconds;
    static constexpr int answerTimeoutMs = PairingGate::answerTimeoutMs;
    static constexpr quint16 closeWrongCode = PairingGate::closeWrongCode;
    static constexpr quint16 closePairedElsewhere = PairingGate::closePairedElsewhere;
    static constexpr quint16 closeLockedOut = PairingGate::closeLockedOut;
    static constexpr int noticeSeconds = TabProtocol::noticeSeconds;
    static constexpr int retryListenMs = LinkListener::retryListenMs;

    // Port 0 lets the system choose (tests); port() then tells which it chose.
    // `pairedOrigin` is the add-on origin remembered from an earlier run;
    // empty when none has paired yet.
    explicit ExtensionLink(QString code, quint16 port = defaultPort, const Clock& clock = SystemClock::instance(),
                           QString pairedOrigin = {}, QObject* parent = nullptr);
    ~ExtensionLink() override;

    // Starts listening once; later calls do nothing while the server runs.
    // When the port cannot be had, `problem()` says so for the user and the
    // link keeps trying every `retryListenMs`.
    void start() { _listener->start(); }
    void closeTab(qint64 tabId);
    void notice(qint64 tabId, const QString& text);

    // Makes a new pairing code: the old one stops working at once, and an
    // add-on linked with it is sent away as one with a wrong code, so that
    // it asks its user for the new one (the add-on's side of pairing stays
    // as it was).
    void renewCode();
    const QString& code() const { return _gate->code(); }

    const QList<BrowserTab>& tabs() const { return _protocol.tabs(); }
    bool connected() const { return _socket != nullptr; }
    const QString& browser() const { return _protocol.browser(); }
    // The origin of the add-on that paired last ("chrome-extension://…" or
    // "moz-extension://…"); empty before any has.
    const QString& pairedOrigin() const { return _gate->pairedOrigin(); }
    quint16 port() const { return _listener->port(); }
    bool listening() const { return _listener->listening(); }
    // Why the add-on cannot reach the program, for the user; empty while it can.
    const QString& problem() const { return _listener->problem(); }
    // Who may become the add-on's link: only a browser, unless replaced.
    void setPeerCheck(PeerCheck check) { _listener->setPeerCheck(std::move(check)); }
    // The program of the browser the connected add-on runs in, with '/'
    // separators; empty while none is connected or it could not be read.
    const QString& browserProgram() const { return _browserProgram; }

signals:
    void changed();
    // A program that is not the add-on's browser asked to speak for it.
    void peerRefused(const QString& who);
    // The user paired another add-on: the program keeps its origin for later runs.
    void pairedOriginChanged(const QString& origin);
    // A new pairing code was made: the program keeps it for later runs.
    void codeChanged(const QString& code);

private:
    // The fuzz target and the benchmark drive the two handlers without sockets.
    friend class ExtensionLinkProbe;

    void _accept(QWebSocket* socket);
    void _adopt(QWebSocket* socket, const QString& origin);
    void _onSocketEnded(QWebSocket* socket);
    void _onMessage(const QString& text);
    void _send(const QString& text);

    LinkListener* _listener;
    PairingGate* _gate;
    TabProtocol _protocol;
    QPointer<QWebSocket> _socket;
    // The program at the other end of each WebSocket not yet ended.
    QHash<QWebSocket*, QString> _programs;
    QString _browserProgram;
};
