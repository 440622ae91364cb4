#include "services/session/clock_readings.h"

#include "core/clock.h"

QDateTime ClockReadings::start()
{
    const QDateTime wall = _clock.now();
    _last = Both{wall, _clock.sinceBootMs()};
    return wall;
}

ClockReadings::Reading ClockReadings::read()
{
    if (!_last)
        return {_clock.now()};
    const QDateTime wall = _clock.now();
    const qint64 sinceBoot = _clock.sinceBootMs();
    const std::chrono::milliseconds change(_last->wall.msecsTo(wall) - (sinceBoot - _last->sinceBootMs));
    _last = Both{wall, sinceBoot};
    return {wall, change};
}

QDateTime ClockReadings::now() const
{
    if (!_last)
        return _clock.now();
    return _last->wall.addMSecs(_clock.sinceBootMs() - _last->sinceBootMs);
}

qint64 ClockReadings::sinceBootMs() const
{
    return _last ? _last->sinceBootMs : _clock.sinceBootMs();
}
