#pragma once

#include "data/day_plan.h"

#include <QRectF>
#include <QString>

#include <optional>

// Where things sit on today's timeline. One slot is half an hour and 44 units
// high, so a minute is 44 / 30 units; positions are measured from the first
// slot, the half hour that is running now.
namespace timeline {

inline constexpr int slotMinutes = 30;
inline constexpr qreal slotHeight = 44;
inline constexpr qreal labelWidth = 52;
inline constexpr qreal minCardHeight = 18;
inline constexpr qreal cardGap = 2;
inline constexpr qreal nowLineX = 46;
inline constexpr qreal nowLineHeight = 2;
inline constexpr qreal cornerRadius = 8;

// "10:00" for minute 600; 1440 reads "00:00".
QString clockOfMinute(int minuteOfDay);

int slotCount(int firstSlot);
qreal height(int firstSlot);
qreal yOf(qreal minuteOfDay, int firstSlot);
// The start minute of the slot under `y`, kept within the timeline.
int slotAt(qreal y, int firstSlot);
// A placed block's card within `width`, cut to the part still to come; none
// when the block ended at or before the first slot, or is not placed.
std::optional<QRectF> cardRect(const PlanBlock& block, int firstSlot, qreal width);
// The outline a block of `minutes` would take from `minute`.
QRectF previewRect(int minute, int minutes, int firstSlot, qreal width);

} // namespace timeline
