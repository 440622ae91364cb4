#pragma once

#include "services/phone/phone_state.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class Clock;

// The phone link's HTTP calls to Cloud Firestore's REST interface: the session
// document "phoneSessions/<key>" that this program writes, and its child
// "phone/state" that the phone app writes. Every call answers through its
// callback and never throws; failures are logged as one "[PhoneLink] " line.
class FirestoreTransport final : public QObject {
    Q_OBJECT
public:
    // `stepLimit` bounds each step of a request on its own: getting the
    // request out (connecting included), waiting for the answer's head, and
    // reading the whole answer.
    FirestoreTransport(const QString& endpoint, const QString& projectId, const QString& databaseId,
                       const Clock& clock, std::chrono::milliseconds stepLimit = std::chrono::seconds(12),
                       QObject* parent = nullptr);

    // Writes the whole session document; true exactly when the answer is 200.
    void put(const QString& key, qint64 msLeft, const std::optional<QString>& mood, int plannedMinutes, bool running,
             std::function<void(bool)> done);
    // The phone's state; none when it could not be read (a missing document is `notYet`).
    void readPhone(const QString& key, std::function<void(std::optional<PhoneState>)> done);
    // Deletes the phone state document, then the session document; true only when both answer 200.
    void deleteSession(const QString& key, std::function<void(bool)> done);

    QUrl sessionDocument(const QString& key) const;
    QUrl phoneStateDocument(const QString& key) const;

private:
    // What came back: an HTTP status with its body, or (status 0) the failure.
    struct Answer {
        int status = 0;
        QByteArray body;
        QString error;
    };
    void _send(const QByteArray& method, const QUrl& address, const std::optional<QByteArray>& body,
               std::function<void(Answer)> done);
    // The failure text for the log, or empty when the answer is the wanted 200.
    static QString _failure(const Answer& answer);
    // The connection failed, even if an answer's head had already come.
    static bool _brokenOff(int networkError);

    QString _documentRoot;
    const Clock& _clock;
    std::chrono::milliseconds _stepLimit;
};
