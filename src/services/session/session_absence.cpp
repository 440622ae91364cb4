#include "services/session/session_absence.h"

#include "data/settings.h"
#include "services/session/session_camera.h"
#include "services/session/session_time.h"

using session_time::between;

void SessionAbsence::reset()
{
    _total = Duration(0);
    _lastTick.reset();
    _since.reset();
}

void SessionAbsence::clear()
{
    _since.reset();
    _lastTick.reset();
    if (_camera)
        _camera->setNoBodyAlarm(false);
}

void SessionAbsence::check(const QDateTime& now)
{
    if (!_settings.cameraEnabled() || !_settings.absenceDetection())
        return;
    const std::optional<QDateTime> noBodySince = _camera ? _camera->noBodySince() : std::nullopt;
    if (!noBodySince || _camera->lowLight()) {
        clear();
        return;
    }
    QDateTime since = *noBodySince;
    if (_watchFrom && *_watchFrom > since)
        since = *_watchFrom;
    if (!_since)
        _since = since;
    const Duration step = between(_lastTick.value_or(since), now);
    if (step > Duration(0) && step < session_time::standStillThreshold)
        _total += step;
    _lastTick = now;
    const bool pastGrace = between(*_since, now) >= std::chrono::seconds(_settings.absenceGraceSeconds());
    _camera->setNoBodyAlarm(pastGrace);
}

void SessionAbsence::followWallClock(Duration change)
{
    session_time::moveAll({&_watchFrom, &_since, &_lastTick}, change);
}
