#include "core/clock.h"

#include "core/boot_clock.h"

const SystemClock& SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(wallClockMs());
}

QDateTime ScaledClock::now() const
{
    const qint64 real = wallClockMs();
    return QDateTime::fromMSecsSinceEpoch(_originMs + qint64(double(real - _originMs) * _factor));
}

qint64 SystemClock::sinceBootMs() const
{
    return bootClockMs();
}

qint64 ScaledClock::sinceBootMs() const
{
    // This scales from boot, not from the origin.
    return qint64(double(bootClockMs()) * _factor);
}

std::optional<ScaledClock> ScaledClock::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool originOk = false;
    bool factorOk = false;
    const qint64 origin = parts[0].toLongLong(&originOk);
    const double factor = parts[1].toDouble(&factorOk);
    if (!originOk || !factorOk || factor < 1.0 || factor > 100.0)
        return std::nullopt;
    return ScaledClock(origin, factor);
}
