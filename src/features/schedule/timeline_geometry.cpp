/*
 * Converts between minutes of the day and positions on the timeline, without any state. Each
 * function takes the first slot as its origin, so callers must pass the same one for drawing and
 * for hit-testing.
 */
#include "features/schedule/timeline_geometry.h"

#include <algorithm>
#include <cmath>

namespace timeline {

QString clockOfMinute(int minuteOfDay)
{
    const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return twoDigits((minuteOfDay / 60) % 24) + QLatin1Char(':') + twoDigits(minuteOfDay % 60);
}

int slotCount(int firstSlot)
{
    // From 22:00, minute 1320, this gives 120 / 30 = 4 slots.
    return std::max(0, (DayPlan::minutesInDay - firstSlot) / slotMinutes);
}

qreal height(int firstSlot)
{
    return slotCount(firstSlot) * slotHeight;
}

qreal yOf(qreal minuteOfDay, int firstSlot)
{
    // With first slot 600, minute 615 lies at 15 / 30 * 44 = 22; earlier minutes come out
    // negative.
    return (minuteOfDay - firstSlot) / slotMinutes * slotHeight;
}

int slotAt(qreal y, int firstSlot)
{
    // Never below 0, as std::clamp needs ordered bounds; without slots the result is firstSlot.
    const int last = std::max(0, slotCount(firstSlot) - 1);
    const int index = std::clamp(int(std::floor(y / slotHeight)), 0, last);
    return firstSlot + index * slotMinutes;
}

std::optional<QRectF> cardRect(const PlanBlock& block, int firstSlot, qreal width)
{
    if (!block.placed() || block.end() <= firstSlot)
        return std::nullopt;
    const int top = std::max(*block.start, firstSlot);
    // From slot 600, a block from 590 to 640 starts at 0 and is 58.67 - 2 = 56.67 high.
    const qreal cardHeight = std::max(minCardHeight, yOf(block.end(), firstSlot) - yOf(top, firstSlot) - cardGap);
    return QRectF(labelWidth, yOf(top, firstSlot), std::max<qreal>(width - labelWidth, 0), cardHeight);
}

QRectF previewRect(int minute, int minutes, int firstSlot, qreal width)
{
    return QRectF(labelWidth, yOf(minute, firstSlot), std::max<qreal>(width - labelWidth, 0),
                  qreal(minutes) / slotMinutes * slotHeight);
}

} // namespace timeline
