#pragma once

#include <QDate>
#include <QDateTime>

// One local calendar day as a span of instants, from its midnight up to the
// next day's midnight. Where the clocks change it is 23 or 25 hours long, and
// where midnight itself is skipped it starts at the day's first real moment.
struct LocalDay {
    QDateTime start;  // first instant of the day
    QDateTime end;    // first instant of the next day, not part of this one
};

LocalDay localDay(QDate date);
// The local day on which the instant falls.
LocalDay localDayOf(const QDateTime& instant);
