#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The day schedule's small icons, drawn in whatever colour the place needs.
enum class ScheduleIcon { add, back, play, dragHandle, checkCircle, remove };

void paintScheduleIcon(QPainter& painter, ScheduleIcon icon, const QRectF& box, const QColor& colour);
// The icon as a square of `side` logical pixels.
QIcon scheduleIcon(ScheduleIcon icon, const QColor& colour, int side);
