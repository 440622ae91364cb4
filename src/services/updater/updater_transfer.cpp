#include "services/updater/updater_transfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

UpdateTransfer::UpdateTransfer(std::chrono::milliseconds stepLimit, std::chrono::milliseconds bodyGapLimit)
    : _stepLimit(stepLimit), _bodyGapLimit(bodyGapLimit)
{
    _watchdog.setSingleShot(true);
    connect(&_watchdog, &QTimer::timeout, this, &UpdateTransfer::_onStalled);
}

UpdateTransfer::~UpdateTransfer()
{
    // The client aborts its reply while it is destroyed; that must not reach
    // the hooks of a half-destroyed object.
    if (_reply)
        _reply->disconnect(this);
    delete _client;
}

void UpdateTransfer::start(const QUrl& address)
{
    _client = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Follows redirects, but never from https down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    _reply = _client->get(request);
    // Each sign of progress opens the next step's limit: the request went out
    // over an open connection or a redirect was taken (the head is awaited),
    // the head arrived or a piece of the body did (the body is awaited).
    const auto awaitHead = [this] { _watchdog.start(_stepLimit); };
    connect(_reply, &QNetworkReply::requestSent, this, awaitHead);
    connect(_reply, &QNetworkReply::redirected, this, awaitHead);
    connect(_reply, &QNetworkReply::metaDataChanged, this, [this] { _watchdog.start(_bodyGapLimit); });
    connect(_reply, &QNetworkReply::readyRead, this, &UpdateTransfer::_onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &UpdateTransfer::_onFinished);
    _watchdog.start(_stepLimit);
}

void UpdateTransfer::finish()
{
    if (_finished)
        return;
    _finished = true;
    _watchdog.stop();
    if (_reply)
        _reply->disconnect(this);
    // Destroying the client with this object aborts a reply still running and
    // closes its connections. Aborting here instead would race the reply's own
    // report of an error status that is still on its way.
    deleteLater();
}

void UpdateTransfer::_onReadyRead()
{
    _watchdog.start(_bodyGapLimit);
    const int status = statusOf(*_reply);
    if (status != 200) {
        refused(status);
        finish();
        return;
    }
    const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                                 ? _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                                 : -1;
    received(_reply->readAll(), announced);
}

void UpdateTransfer::_onFinished()
{
    const int status = statusOf(*_reply);
    if (status != 0 && status != 200) {
        refused(status);
    } else if (_reply->error() != QNetworkReply::NoError) {
        broke(_reply->errorString());
    } else if (status == 0) {
        broke(QStringLiteral("the reply carried no status"));
    } else {
        if (_reply->bytesAvailable() > 0)
            _onReadyRead();
        if (!_finished)
            completed();
    }
    finish();
}

void UpdateTransfer::_onStalled()
{
    broke(QStringLiteral("no progress within %1 ms").arg(_watchdog.interval()));
    finish();
}
