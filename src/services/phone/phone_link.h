#pragma once

#include "services/phone/phone_state.h"
#include "core/step_chain.h"
#include "services/session/session_phone.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class FirestoreTransport;

// A new one-time session key: 8 characters from "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"
// (no I, O, 0 or 1, so it reads back without doubt), each drawn from the
// system's secure random source.
QString makeSessionKey();

// An 8-character key as it is shown and copied ("ABCD-2345"); any other text unchanged.
QString showSessionKey(const QString& key);

// Publishes the session to a Firestore document under a one-time key, so the
// companion phone app can lock the phone for the same time, and reads the
// phone's state back. Nothing goes online until `open` or a resumed `publish`.
// Without a transport (the test-run marker) every operation does nothing.
class PhoneLink final : public QObject, public SessionPhone {
    Q_OBJECT
public:
    // Read and write the "phone_key" setting; empty text is no key.
    using KeyLoader = std::function<QString()>;
    using KeySaver = std::function<void(const QString&)>;

    // A key the cloud has not taken within `keyLimit` is given up: the user
    // is told, and nothing keeps trying in the background.
    PhoneLink(std::unique_ptr<FirestoreTransport> transport, KeyLoader storedKey, KeySaver saveKey, const Clock& clock,
              std::chrono::milliseconds pollPeriod = std::chrono::seconds(20),
              std::chrono::milliseconds keyLimit = std::chrono::seconds(30), QObject* parent = nullptr);
    ~PhoneLink() override;

    // A new key for a session of this length, still getting ready ("ready").
    void open(std::chrono::minutes planned);
    // The session runs ("on") with this much left; `resumeKey` takes back the
    // key of a session resumed after a restart.
    void publish(std::chrono::milliseconds left, const QString& resumeKey = QString()) override;
    // Nubbo's current mood, sent along with the document.
    void setMood(const QString& mood);
    // The session ended or was cancelled: both documents are deleted.
    void close() override;
    // The user does without the key: whatever is under way stops, the key
    // is no longer stored, and a document already written is deleted.
    void forget();
    // Deletes the documents of a stored key that an earlier run left behind.
    void clearLeftover();
    void dispose();
    // Writes the document when it must be written and reads the phone's
    // state. Syncs run one at a time, never overlapping.
    void sync();

    bool hasTransport() const { return _transport != nullptr; }
    // Empty when there is no key.
    const QString& key() const { return _key; }
    // The session document has been written at least once for this key.
    bool published() const { return _published; }
    PhoneState state() const { return _state; }
    // The last key asked for was given up: the cloud did not take it in time.
    bool failed() const { return _failed; }

signals:
    // The key, `published` or the phone's state changed.
    void changed();

private:
    void _run();
    void _syncOnce(const StepChain::Done& done);
    void _readPhone(const QString& key, const StepChain::Done& done);
    void _notify();
    void _remove(const QString& key);
    void _giveUp();
    // Drops the key without a trace in the settings.
    void _drop();

    KeyLoader _storedKey;
    KeySaver _saveKey;
    const Clock& _clock;
    std::chrono::milliseconds _pollPeriod;

    QString _key;
    PhoneState _state = PhoneState::notYet;
    bool _published = false;
    bool _failed = false;
    QDateTime _endsAt;
    bool _running = false;
    std::optional<QString> _mood;
    int _plannedMinutes = 0;
    bool _dirty = false;
    // A sync is queued behind the running step; one is enough, as it reads
    // the state only when it starts.
    bool _syncWaiting = false;
    StepChain _inFlight;
    std::unique_ptr<QTimer> _timer;
    QTimer _keyDeadline;
    // Last, so it goes first: no answer can come back into a half-destroyed link.
    std::unique_ptr<FirestoreTransport> _transport;
};
