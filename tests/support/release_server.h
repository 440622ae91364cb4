#pragma once

#include "support/test_certificate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

// How the server answers one path.
struct ScriptedReply {
    int status = 200;
    QByteArray body{};
    QList<QPair<QByteArray, QByteArray>> headers{};  // e.g. {"Location", "/elsewhere"}
    bool announceLength = true;                    // false: chunked, no length announced
    int pieces = 1;                                // the body goes out in this many pieces
    int gapMs = 5;                                 // this far apart, so the client reads them one by one
    qsizetype silentAfter = -1;                    // after this many body bytes: silence, connection kept open
    qsizetype cutAfter = -1;                       // after this many body bytes: the connection is closed
    bool silent = false;                           // reads the request and never answers
};

// A small HTTPS server on 127.0.0.1 that plays the release site: each path
// answers as scripted; any other path answers 404.
class ReleaseServer : public QTcpServer {
public:
    explicit ReleaseServer(TestCertificate identity);

    // Listens on a free port of 127.0.0.1.
    bool start();
    // "https://127.0.0.1:<port>" followed by path (which starts with "/").
    QString address(const QString& path) const;

    void serve(const QString& path, ScriptedReply reply) { _replies.insert(path, std::move(reply)); }
    // Paths in the order they were asked for.
    const QStringList& requested() const { return _requested; }
    // Connections that neither side has closed yet.
    int openConnections() const { return _openConnections; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void _answer(QSslSocket* socket, const QString& path);
    void _sendPieces(QSslSocket* socket, const ScriptedReply& reply, qsizetype sent);

    TestCertificate _identity;
    QHash<QString, ScriptedReply> _replies;
    QStringList _requested;
    int _openConnections = 0;
};
