/*
 * Finds a day's bounds by asking Qt where two neighbouring dates start, not by adding 24 hours.
 */
#include "core/local_day.h"

LocalDay localDay(QDate date)
{
    return {date.startOfDay(), date.addDays(1).startOfDay()};
}

LocalDay localDayOf(const QDateTime& instant)
{
    return localDay(instant.toLocalTime().date());
}
