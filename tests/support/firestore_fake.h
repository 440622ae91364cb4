#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <nlohmann/json.hpp>

class QTcpSocket;

// A stand-in for Cloud Firestore on 127.0.0.1, speaking the part of its REST
// interface the phone link uses: PATCH stores a whole document and answers it,
// GET answers the document or 404, DELETE removes it and answers 200. It keeps
// every request it saw and fails on demand.
class FirestoreFake final : public QObject {
    Q_OBJECT
public:
    static constexpr char project[] = "test-project";
    static constexpr char database[] = "(default)";

    struct Request {
        QByteArray method;
        QString path;
        QByteArray contentType;
        QByteArray body;
    };

    FirestoreFake();

    QString endpoint() const;
    // The request paths the phone link must use.
    static QString sessionPath(const QString& key);
    static QString phoneStatePath(const QString& key);

    const QList<Request>& requests() const { return _requests; }
    QList<Request> requests(const QByteArray& method) const;
    int count(const QByteArray& method) const { return static_cast<int>(requests(method).size()); }

    bool has(const QString& path) const { return _documents.contains(path); }
    // The stored "fields" of a document.
    nlohmann::json fields(const QString& path) const { return _documents.value(path); }
    // What the phone app would write: "locked", "break", "left" or anything else.
    void setPhoneState(const QString& key, const QString& st);
    void setDocument(const QString& path, nlohmann::json fields) { _documents.insert(path, std::move(fields)); }
    void removeDocument(const QString& path) { _documents.remove(path); }
    // Connections the clients opened so far.
    int connections() const { return _connections; }

    // The next `times` requests of this method (and path, when given) answer
    // `status`; status 0 never answers them at all.
    void failNext(const QByteArray& method, int status, int times = 1, const QString& path = QString());
    // Requests of this method get no answer until `release` (or ever).
    void hold(const QByteArray& method) { _held.insert(method, true); }
    void release(const QByteArray& method);
    int waiting() const { return static_cast<int>(_waiting.size()); }

private:
    struct Failure {
        QByteArray method;
        QString path;
        int status;
        int times;
    };
    struct Waiting {
        QTcpSocket* socket;
        Request request;
    };

    void _read(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const Request& request);
    static void _reply(QTcpSocket* socket, int status, const QByteArray& body);

    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _buffers;
    QList<Request> _requests;
    QHash<QString, nlohmann::json> _documents;
    QList<Failure> _failures;
    QHash<QByteArray, bool> _held;
    QList<Waiting> _waiting;
    int _connections = 0;
};
