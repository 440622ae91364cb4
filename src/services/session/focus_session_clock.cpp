// The session engine's time: both clocks followed on every tick, and what is
// read off them.
#include "services/session/focus_session.h"

#include "core/clock.h"
#include "core/log.h"
#include "services/session/session_time.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono;
using session_time::between;
using session_time::wholeSeconds;

namespace {

// Past this, the wall clock against the boot clock between two readings is
// someone setting the clock, not drift.
constexpr milliseconds clockChangeThreshold = seconds(1);
constexpr int heartbeatEvery = 10;
constexpr int pausePublishEvery = 20;

}  // namespace

QDateTime FocusSession::_readClocks()
{
    const ClockReadings::Reading reading = _clocks.read();
    if (reading.wallChange != milliseconds(0) && _phase == FocusPhase::locked)
        _followWallClock(reading.wallChange);
    return reading.wall;
}

void FocusSession::_followWallClock(Duration change)
{
    // Every instant the session keeps moves with the wall clock, so nothing
    // measured between them changes; the row's start stays where it was and
    // the paused time takes up the difference.
    session_time::moveAll({&_deadline, &_pausedAt}, change);
    _absence.followWallClock(change);
    _pausedTotal += change;
    // Drift and the moment between two readings go to the row with the next heartbeat.
    if (std::chrono::abs(change) <= clockChangeThreshold)
        return;
    logLine(QStringLiteral("[Session] The computer's clock was set %1 by %2 s; the session's time left stays as it was.")
                .arg(change > milliseconds(0) ? QStringLiteral("forward") : QStringLiteral("back"))
                .arg(double(std::chrono::abs(change).count()) / 1000.0, 0, 'f', 1));
    _saveTimer();
}

void FocusSession::_startTicking()
{
    _lastTickBootMs = _clocks.sinceBootMs();
    _heartbeatTicks = 0;
    _ticker.start();
}

void FocusSession::tick()
{
    if (_phase != FocusPhase::locked)
        return;
    // Also while paused, so a clock set during a pause moves the pause with it.
    const QDateTime now = _readClocks();
    if (_pausedAt) {
        if (++_pauseTicks >= pausePublishEvery) {
            _pauseTicks = 0;
            _publish(left());
        }
        return;
    }
    // The gap between ticks is read off the boot clock, which runs on while
    // the computer sleeps: a sleep is a gap, a clock set by hand is not.
    const qint64 sinceBoot = _clocks.sinceBootMs();
    if (_lastTickBootMs)
        _standStill(milliseconds(sinceBoot - *_lastTickBootMs));
    _lastTickBootMs = sinceBoot;
    _absence.check(now);
    if (++_heartbeatTicks > heartbeatEvery - 1) {
        _heartbeatTicks = 0;
        _heartbeat();
    }
    if (_deadline && !(now < *_deadline)) {
        stop(true);
        return;
    }
    Q_EMIT changed();
}

void FocusSession::_standStill(Duration gap)
{
    if (std::chrono::abs(gap) < session_time::standStillThreshold || !_deadline)
        return;
    _deadline = _deadline->addMSecs(gap.count());
    if (gap > milliseconds(0))
        _pausedTotal += gap;
    _publish(left());
    _saveTimer();
}

FocusSession::Duration FocusSession::left() const
{
    if (!_deadline)
        return std::chrono::minutes(_minutes);
    const QDateTime reference = _pausedAt.value_or(_clocks.now());
    return std::max(between(reference, *_deadline), milliseconds(0));
}

FocusSession::Duration FocusSession::elapsed() const
{
    if (!_startedAt)
        return milliseconds(0);
    const QDateTime reference = _pausedAt.value_or(_clocks.now());
    return between(*_startedAt, reference) - _pausedTotal;
}

double FocusSession::progress() const
{
    const qint64 total = qint64(_startedAt ? _clockMinutes : _minutes) * 60;
    if (total < 1)
        return 0.0;
    return std::clamp(1.0 - double(wholeSeconds(left())) / double(total), 0.0, 1.0);
}

int FocusSession::_focusLimit() const
{
    if (!_startedAt || !_deadline)
        return _minutes;
    const milliseconds span = between(*_startedAt, *_deadline) - _pausedTotal;
    const qint64 rounded = std::llround(double(span.count()) / 60000.0);
    return int(std::clamp<qint64>(rounded, 0, _clockMinutes));
}
