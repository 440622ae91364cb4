/*
 * Builds the addresses and JSON bodies for the two Firestore documents of a session key and turns
 * each HTTP outcome into a bool or a phone state. put, readPhone and deleteSession all go through
 * _send, which gives each request its own client and time limit and boils the result down to an
 * Answer. _failure then judges that Answer before the caller's callback runs. Requests are not
 * queued here, so a caller that needs one write to land before another has to wait for the first
 * callback.
 */
#include "services/phone/firestore_transport.h"

#include "core/clock.h"
#include "core/log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;

Json integerValue(qint64 value)
{
    // Firestore's JSON carries 64-bit integers as decimal text.
    return Json{{"integerValue", std::to_string(value)}};
}

Json stringValue(const QString& value)
{
    return Json{{"stringValue", value.toStdString()}};
}

// One path segment, so a key can never reach another document.
QString segment(const QString& text)
{
    // A slash is encoded as well, so "a/b" becomes "a%2Fb" and stays one segment. The result is
    // plain ASCII, which is why Latin-1 is enough.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Each level is looked up and its type checked before use, as nlohmann's typed access throws on a
// value of another kind. A missing field, a wrong type or an unknown text all come out as notYet:
// {"fields":{"st":{"stringValue":"break"}}} gives onBreak, an empty object gives notYet.
PhoneState phoneStateFrom(const Json& document)
{
    const auto fields = document.find("fields");
    if (fields == document.end() || !fields->is_object())
        return PhoneState::notYet;
    const auto st = fields->find("st");
    if (st == fields->end() || !st->is_object())
        return PhoneState::notYet;
    const auto text = st->find("stringValue");
    if (text == st->end() || !text->is_string())
        return PhoneState::notYet;
    const std::string& value = text->get_ref<const std::string&>();
    if (value == "locked")
        return PhoneState::locked;
    if (value == "break")
        return PhoneState::onBreak;
    if (value == "left")
        return PhoneState::left;
    return PhoneState::notYet;
}

}  // namespace

FirestoreTransport::FirestoreTransport(const QString& endpoint, const QString& projectId, const QString& databaseId,
                                       const Clock& clock, std::chrono::milliseconds stepLimit, QObject* parent)
    : QObject(parent), _clock(clock), _stepLimit(stepLimit)
{
    QString base = endpoint;
    // Trailing slashes go first so the join puts exactly one before "v1": "host//" and "host" give
    // the same root.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    _documentRoot = QStringList{base, QStringLiteral("v1"), QStringLiteral("projects"), projectId,
                                QStringLiteral("databases"), databaseId, QStringLiteral("documents")}
                        .join(QLatin1Char('/'));
}

QUrl FirestoreTransport::sessionDocument(const QString& key) const
{
    return QUrl(_documentRoot + QStringLiteral("/phoneSessions/") + segment(key));
}

QUrl FirestoreTransport::phoneStateDocument(const QString& key) const
{
    return QUrl(_documentRoot + QStringLiteral("/phoneSessions/") + segment(key) + QStringLiteral("/phone/state"));
}

// A Firestore PATCH without an update mask creates the document or replaces it whole. A field left
// out here, such as an unset mood, is therefore gone from the stored document afterwards.
void FirestoreTransport::put(const QString& key, qint64 msLeft, const std::optional<QString>& mood, int plannedMinutes,
                             bool running, std::function<void(bool)> done)
{
    // The database drops a forgotten document a day after its session would have ended.
    const QString expireAt =
        _clock.now().toUTC().addMSecs(msLeft).addSecs(24 * 60 * 60).toString(Qt::ISODateWithMs);

    // The phone app reads these fields in this order.
    Json fields = Json::object();
    fields["left"] = integerValue(msLeft);
    fields["st"] = stringValue(running ? QStringLiteral("on") : QStringLiteral("ready"));
    if (mood)
        fields["mood"] = stringValue(*mood);
    fields["planned"] = integerValue(plannedMinutes);
    // With 25 minutes left at 10:00 UTC this is 10:25 the next day, and each put works it out
    // afresh.
    fields["expireAt"] = Json{{"timestampValue", expireAt.toStdString()}};
    const Json document{{"fields", fields}};

    _send("PATCH", sessionDocument(key), QByteArray::fromStdString(document.dump()),
          [done = std::move(done)](const Answer& answer) {
              const QString failure = _failure(answer);
              if (!failure.isEmpty())
                  logLine(QStringLiteral("[PhoneLink] put: ") + failure);
              done(failure.isEmpty());
          });
}

void FirestoreTransport::readPhone(const QString& key, std::function<void(std::optional<PhoneState>)> done)
{
    _send("GET", phoneStateDocument(key), std::nullopt, [done = std::move(done)](const Answer& answer) {
        // The document is simply not there yet, which is an ordinary answer and not worth a log
        // line.
        if (answer.status == 404) {
            done(PhoneState::notYet);
            return;
        }
        if (const QString failure = _failure(answer); !failure.isEmpty()) {
            logLine(QStringLiteral("[PhoneLink] read: ") + failure);
            done(std::nullopt);
            return;
        }
        // The last argument turns nlohmann's exceptions off: broken text gives a discarded value,
        // checked next, and nothing is thrown out of the reply's slot.
        const Json document = Json::parse(answer.body.toStdString(), nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            logLine(QStringLiteral("[PhoneLink] read: the answer is not a JSON document"));
            done(std::nullopt);
            return;
        }
        done(phoneStateFrom(document));
    });
}

void FirestoreTransport::deleteSession(const QString& key, std::function<void(bool)> done)
{
    // Deleting a Firestore document leaves the documents below it in place, so the child needs a
    // request of its own.
    const QUrl parent = sessionDocument(key);
    _send("DELETE", phoneStateDocument(key), std::nullopt,
          [this, parent, done = std::move(done)](const Answer& child) mutable {
              const QString childFailure = _failure(child);
              if (!childFailure.isEmpty()) {
                  logLine(QStringLiteral("[PhoneLink] delete: ") + childFailure);
                  // Without a connection the second call would only wait out its limit too.
                  if (child.status == 0) {
                      done(false);
                      return;
                  }
              }
              // A child that failed with an HTTP status, say 500, does not stop the parent from
              // being deleted, but childDeleted keeps the result false. The callback moves along
              // into this second lambda, so it runs once, at the end of whichever path is taken.
              _send("DELETE", parent, std::nullopt,
                    [childDeleted = childFailure.isEmpty(), done = std::move(done)](const Answer& answer) {
                        const QString failure = _failure(answer);
                        if (!failure.isEmpty())
                            logLine(QStringLiteral("[PhoneLink] delete: ") + failure);
                        done(childDeleted && failure.isEmpty());
                    });
          });
}

// A 404 arrives as ContentNotFoundError, 203, and keeps its status; a connection that timed out is
// TimeoutError, 4, and counts as broken off.
bool FirestoreTransport::_brokenOff(int networkError)
{
    // Qt numbers connection and proxy failures below 200; from there on the
    // server's own answer came through whole.
    return networkError > QNetworkReply::NoError && networkError < QNetworkReply::ContentAccessDenied;
}

QString FirestoreTransport::_failure(const Answer& answer)
{
    if (answer.status == 0)
        return answer.error;
    if (answer.status != 200)
        return QStringLiteral("HTTP ") + QString::number(answer.status);
    return {};
}

// Sends one request and hands done a single Answer. The client is a child of this transport and
// the signal is tied to it as well, so if the transport is destroyed first, done is not called.
void FirestoreTransport::_send(const QByteArray& method, const QUrl& address, const std::optional<QByteArray>& body,
                               std::function<void(Answer)> done)
{
    // A client of its own per request: nothing (connections, cookies) carries
    // over from one call to the next, and deleting it closes the connection.
    auto* client = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    QNetworkReply* reply = nullptr;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
        reply = client->sendCustomRequest(request, method, *body);
    } else {
        reply = client->sendCustomRequest(request, method);
    }

    // One limit per step, started afresh when the request is out and when the
    // answer's head has arrived.
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    limit->setInterval(_stepLimit);
    // Shared by the two lambdas below. An abort finishes the reply as a plain cancellation, so
    // this flag is what tells a timeout from other failures; it is set before the abort because
    // finished may be emitted from inside that call.
    auto timedOut = std::make_shared<bool>(false);
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::requestSent, limit, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::metaDataChanged, limit, qOverload<>(&QTimer::start));
    // The first start covers connecting and sending. As the two signals above restart the count, a
    // request with a limit of 12 s can take nearly 36 s in all without running out.
    limit->start();

    connect(reply, &QNetworkReply::finished, this,
            [this, client, reply, limit, timedOut, done = std::move(done)] {
                limit->stop();
                Answer answer;
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                // Asked before the status, since an abort after the head has arrived leaves a
                // valid status behind with only part of the body.
                if (*timedOut) {
                    answer.error = QStringLiteral("no answer within %1 ms").arg(_stepLimit.count());
                } else if (status.isValid() && !_brokenOff(reply->error())) {
                    answer.status = status.toInt();
                    answer.body = reply->readAll();
                } else {
                    // Qt's text for a failed connection names the host at most, never the
                    // path that holds the session key.
                    answer.error = reply->errorString();
                }
                // Deferred because this code runs inside a signal of the reply, which belongs to
                // the client; the reply and its timer go with it once control is back in the event
                // loop.
                client->deleteLater();
                done(answer);
            });
}
