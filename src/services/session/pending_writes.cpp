#include "services/session/pending_writes.h"

#include "core/log.h"
#include "data/store.h"

PendingWrites::PendingWrites(std::chrono::milliseconds retryEvery, std::function<void()> retry,
                             std::function<void()> refused)
    : _refused(std::move(refused))
{
    _retry.setInterval(int(retryEvery.count()));
    QObject::connect(&_retry, &QTimer::timeout, std::move(retry));
}

void PendingWrites::push(Write write)
{
    _waiting.push_back(std::move(write));
}

void PendingWrites::flush()
{
    if (!_cannotSave)
        _writeWaiting();
}

void PendingWrites::writeRow(const std::function<void()>& statement)
{
    // While the store refuses, the running row is written once, whole, when it takes writes again.
    if (_cannotSave) {
        _rowBehind = true;
        return;
    }
    try {
        statement();
    } catch (const StoreError& error) {
        _rowBehind = true;
        _cannotSaveNow(QString::fromUtf8(error.what()));
    }
}

bool PendingWrites::catchUp()
{
    _rowBehind = false;
    if (!_writeWaiting())
        return false;
    _cannotSave = false;
    _retry.stop();
    logLine(QStringLiteral("[Session] saving again; the store has caught up"));
    return true;
}

bool PendingWrites::_writeWaiting()
{
    // A write may queue one more behind it (the certificate after the anchor
    // check); a deque keeps the running one in place meanwhile.
    while (!_waiting.empty()) {
        bool done = false;
        QString why = QStringLiteral("a journal file could not be written");
        try {
            done = _waiting.front()();
        } catch (const StoreError& error) {
            why = QString::fromUtf8(error.what());
        }
        if (!done) {
            _cannotSaveNow(why);
            return false;
        }
        _waiting.pop_front();
    }
    return true;
}

void PendingWrites::_cannotSaveNow(const QString& why)
{
    if (_cannotSave)
        return;
    _cannotSave = true;
    logLine(QStringLiteral("[Session] could not save (%1); trying again every %2 s")
                .arg(why)
                .arg(double(_retry.interval()) / 1000.0));
    _retry.start();
    if (_refused)
        _refused();
}
