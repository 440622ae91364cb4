#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// One GET on an HTTP client of its own: redirects are followed, connecting
// and the reply's head must each arrive within the step limit, and once the
// head is in, the body may fall silent for no longer than the body's gap
// limit. When the transfer ends, whatever the outcome, the client is closed,
// cutting any open connection, and the object deletes itself.
class UpdateTransfer : public QObject {
public:
    UpdateTransfer(std::chrono::milliseconds stepLimit, std::chrono::milliseconds bodyGapLimit);
    ~UpdateTransfer() override;

    void start(const QUrl& address);

protected:
    // A piece of a body that came with status 200. announcedLength is the
    // reply's content length, or -1 when it announced none.
    virtual void received(const QByteArray& piece, qint64 announcedLength) = 0;
    // The whole body of a 200 reply has arrived.
    virtual void completed() = 0;
    // The site answered with a status other than 200.
    virtual void refused(int status) = 0;
    // No connection, a broken one, or a step over the limit; detail is for the log.
    virtual void broke(const QString& detail) = 0;

    // Ends the transfer early; nothing more is reported. Safe to call twice.
    void finish();

private:
    void _onReadyRead();
    void _onFinished();
    void _onStalled();

    std::chrono::milliseconds _stepLimit;
    std::chrono::milliseconds _bodyGapLimit;
    QTimer _watchdog;
    QNetworkAccessManager* _client = nullptr;
    QNetworkReply* _reply = nullptr;
    bool _finished = false;
};
