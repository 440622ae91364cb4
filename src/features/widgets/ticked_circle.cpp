/*
 * Subtracts the stroked tick from the disc before filling, so the background shows through it; the
 * coordinates are fixed, so scaling is up to the painter.
 */
#include "features/widgets/ticked_circle.h"

#include <QPainter>
#include <QPainterPath>

void paintTickedCircle(QPainter& painter, const QColor& colour)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath tick;
    tick.moveTo(7, 12.5);
    tick.lineTo(10.5, 16);
    tick.lineTo(17, 9);
    const QPainterPathStroker stroke(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(disc.subtracted(stroke.createStroke(tick)), colour);
}
