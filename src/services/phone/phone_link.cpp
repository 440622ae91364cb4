#include "services/phone/phone_link.h"

#include "core/clock.h"
#include "core/log.h"
#include "services/phone/firestore_transport.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {
constexpr char keyAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int keyAlphabetSize = sizeof(keyAlphabet) - 1;
constexpr int keyLength = 8;
// Time to get ready before the session's clock starts.
constexpr std::chrono::minutes gettingReadyAllowance{30};
}  // namespace

QString makeSessionKey()
{
    static_assert(keyAlphabetSize == 32);
    QString key;
    key.reserve(keyLength);
    for (int i = 0; i < keyLength; ++i)
        key.append(QLatin1Char(keyAlphabet[QRandomGenerator::system()->bounded(keyAlphabetSize)]));
    return key;
}

QString showSessionKey(const QString& key)
{
    if (key.size() != keyLength)
        return key;
    return key.left(4) + QLatin1Char('-') + key.mid(4);
}

PhoneLink::PhoneLink(std::unique_ptr<FirestoreTransport> transport, KeyLoader storedKey, KeySaver saveKey,
                     const Clock& clock, std::chrono::milliseconds pollPeriod, std::chrono::milliseconds keyLimit,
                     QObject* parent)
    : QObject(parent),
      _storedKey(std::move(storedKey)),
      _saveKey(std::move(saveKey)),
      _clock(clock),
      _pollPeriod(pollPeriod),
      _transport(std::move(transport))
{
    _keyDeadline.setSingleShot(true);
    _keyDeadline.setInterval(keyLimit);
    connect(&_keyDeadline, &QTimer::timeout, this, &PhoneLink::_giveUp);
}

PhoneLink::~PhoneLink() = default;

void PhoneLink::open(std::chrono::minutes planned)
{
    if (!_transport)
        return;
    clearLeftover();
    _key = makeSessionKey();
    _saveKey(_key);
    _state = PhoneState::notYet;
    _published = false;
    _failed = false;
    _running = false;
    _mood.reset();
    _plannedMinutes = static_cast<int>(planned.count());
    _endsAt = _clock.now().addMSecs(std::chrono::milliseconds(planned + gettingReadyAllowance).count());
    _dirty = true;
    _keyDeadline.start();
    _run();
    emit changed();
}

void PhoneLink::forget()
{
    if (!_transport || _key.isEmpty())
        return;
    logLine(QStringLiteral("[PhoneLink] key forgotten"));
    _drop();
    emit changed();
}

void PhoneLink::_giveUp()
{
    logLine(QStringLiteral("[PhoneLink] no key: the cloud did not take it within %1 ms").arg(_keyDeadline.interval()));
    _drop();
    _failed = true;
    _notify();
}

void PhoneLink::_drop()
{
    _timer.reset();
    _keyDeadline.stop();
    const QString dropped = _key;
    const bool written = _published;
    _key.clear();
    _published = false;
    _dirty = false;
    _state = PhoneState::notYet;
    if (_storedKey() == dropped)
        _saveKey(QString());
    // Only a written document is worth a request; one never taken holds nothing.
    if (written)
        _remove(dropped);
}

void PhoneLink::publish(std::chrono::milliseconds left, const QString& resumeKey)
{
    if (!_transport)
        return;
    const bool keyTaken = !resumeKey.isEmpty() && resumeKey != _key;
    if (keyTaken)
        _key = resumeKey;
    if (_key.isEmpty())
        return;
    _endsAt = _clock.now().addMSecs(left.count());
    _running = true;
    _dirty = true;
    _run();
    if (keyTaken)
        emit changed();
}

void PhoneLink::setMood(const QString& mood)
{
    if (!_transport || _key.isEmpty() || _mood == mood)
        return;
    _mood = mood;
    _dirty = true;
    _run();
}

void PhoneLink::close()
{
    if (!_transport)
        return;
    _timer.reset();
    _keyDeadline.stop();
    const QString closedKey = _key;
    _key.clear();
    _published = false;
    _dirty = false;
    _state = PhoneState::notYet;
    if (!closedKey.isEmpty())
        _remove(closedKey);
    emit changed();
}

void PhoneLink::clearLeftover()
{
    if (!_transport)
        return;
    const QString stored = _storedKey();
    if (!stored.isEmpty() && stored != _key)
        _remove(stored);
}

void PhoneLink::dispose()
{
    _timer.reset();
}

void PhoneLink::_run()
{
    if (!_timer) {
        _timer = std::make_unique<QTimer>();
        _timer->setInterval(_pollPeriod);
        connect(_timer.get(), &QTimer::timeout, this, &PhoneLink::sync);
        _timer->start();
    }
    sync();
}

void PhoneLink::sync()
{
    if (_syncWaiting)
        return;
    _syncWaiting = true;
    _inFlight.add([this](const StepChain::Done& done) {
        _syncWaiting = false;
        _syncOnce(done);
    });
}

// The transport owns every call under way and dies with this link, so its
// answers never reach a destroyed link; capturing `this` is safe.
void PhoneLink::_syncOnce(const StepChain::Done& done)
{
    if (!_transport || _key.isEmpty()) {
        done();
        return;
    }
    const QString key = _key;
    if (!_dirty) {
        _readPhone(key, done);
        return;
    }
    const QDateTime sentEndsAt = _endsAt;
    const bool sentRunning = _running;
    const std::optional<QString> sentMood = _mood;
    const qint64 msLeft = std::max<qint64>(0, _clock.now().msecsTo(sentEndsAt));
    _transport->put(key, msLeft, sentMood, _plannedMinutes, sentRunning,
                    [this, key, sentEndsAt, sentRunning, sentMood, done](bool written) {
                        // A close or a new key while the write was out: the answer is stale.
                        if (_key != key) {
                            done();
                            return;
                        }
                        if (written) {
                            // Whatever changed while the write was out still has to go.
                            _dirty = _endsAt != sentEndsAt || _running != sentRunning || _mood != sentMood;
                            if (!_published) {
                                _published = true;
                                _keyDeadline.stop();
                                // The key card shows the key from now on, without waiting for the read.
                                _notify();
                            }
                        }
                        _readPhone(key, done);
                    });
}

void PhoneLink::_readPhone(const QString& key, const StepChain::Done& done)
{
    if (_key != key || !_published) {
        done();
        return;
    }
    _transport->readPhone(key, [this, key, done](std::optional<PhoneState> read) {
        if (_key == key && read && *read != _state) {
            _state = *read;
            _notify();
        }
        done();
    });
}

void PhoneLink::_notify()
{
    // Whatever a listener does, the next sync must still be able to run.
    try {
        emit changed();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[PhoneLink] sync: ") + QString::fromUtf8(error.what()));
    }
}

void PhoneLink::_remove(const QString& key)
{
    // Behind the sync under way, so no write for this key can land after the delete.
    _inFlight.add([this, key](const StepChain::Done& done) {
        _transport->deleteSession(key, [this, key, done](bool deleted) {
            // A failed delete keeps the key stored; the next start tries again.
            if (deleted && _storedKey() == key)
                _saveKey(QString());
            done();
        });
    });
}
