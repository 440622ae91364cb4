/*
 * Turns seconds into minutes and seconds, with hours in front only when there are some.
 */
#include "features/widgets/clock_text.h"

#include <algorithm>

QString clockText(std::chrono::seconds duration)
{
    // Negative durations count as zero. 3725 seconds give 1, 62 % 60 = 2 and 5: 1:02:05.
    const qint64 total = std::max<qint64>(0, duration.count());
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (hours == 0)
        return two(minutes) + QLatin1Char(':') + two(seconds);
    return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
}
