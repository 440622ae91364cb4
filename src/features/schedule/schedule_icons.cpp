/*
 * Draws the icons as vector shapes, so one drawing serves different sizes. paintScheduleIcon fits
 * a 24-unit square into the given box and leaves the shapes to paintUnits; scheduleIcon does the
 * same on a pixmap.
 */
#include "features/schedule/schedule_icons.h"

#include "features/widgets/ticked_circle.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

QPen stroke(const QColor& colour, qreal width = 2.2)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Each icon is drawn on a 24-unit square.
void paintUnits(QPainter& painter, ScheduleIcon icon, const QColor& colour)
{
    switch (icon) {
    case ScheduleIcon::add:
        painter.setPen(stroke(colour));
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        return;
    case ScheduleIcon::back:
        painter.setPen(stroke(colour));
        painter.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        return;
    case ScheduleIcon::play:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(19, 12), QPointF(8, 19)}));
        return;
    case ScheduleIcon::dragHandle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (const qreal x : {9.0, 15.0})
            for (const qreal y : {6.0, 12.0, 18.0})
                painter.drawEllipse(QPointF(x, y), 1.8, 1.8);
        return;
    case ScheduleIcon::checkCircle:
        paintTickedCircle(painter, colour);
        return;
    case ScheduleIcon::remove:
        painter.setPen(stroke(colour, 2));
        painter.drawLine(QPointF(7, 7), QPointF(17, 17));
        painter.drawLine(QPointF(17, 7), QPointF(7, 17));
        return;
    }
}

} // namespace

void paintScheduleIcon(QPainter& painter, ScheduleIcon icon, const QRectF& box, const QColor& colour)
{
    // The shorter side sets the scale, so the icon keeps its shape. A box of 40 by 24 gives a unit
    // of 1, and centring starts the drawing at 20 - 12 = 8 from the left.
    const qreal unit = std::min(box.width(), box.height()) / 24;
    // Pen, brush, hint and transform may all change below; the caller gets them back as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center() - QPointF(12 * unit, 12 * unit));
    painter.scale(unit, unit);
    paintUnits(painter, icon, colour);
    painter.restore();
}

QIcon scheduleIcon(ScheduleIcon icon, const QColor& colour, int side)
{
    // Twice the pixels keep the edges sharp on dense screens: a side of 22 makes a 44-pixel pixmap
    // that still measures 22 logical pixels.
    QPixmap pixmap(2 * side, 2 * side);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintScheduleIcon(painter, icon, QRectF(0, 0, side, side), colour);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}
