/*
 * Draws the icons as vector shapes on transparent pixmaps. Each function hands its strokes to
 * drawn(), which sets up the painter and scales a 24-unit square to the wanted side.
 */
#include "features/done/done_icons.h"

#include "features/widgets/ticked_circle.h"

#include <QPainter>

namespace done_icons {

namespace {

// A transparent square drawn on by `draw` in coordinates of a 24-unit square.
template <typename Draw>
QPixmap drawn(int side, Draw draw)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too: at a side of 48 the factor is 2, and a 2-unit pen draws 4 pixels.
    painter.scale(side / 24.0, side / 24.0);
    draw(painter);
    return pixmap;
}

} // namespace

QPixmap tickedCircle(const QColor& colour, int side)
{
    return drawn(side, [&](QPainter& painter) { paintTickedCircle(painter, colour); });
}

QPixmap emptyCircle(const QColor& colour, int side)
{
    return drawn(side, [&](QPainter& painter) {
        painter.setPen(QPen(colour, 2));
        // The radius of 9 plus half the pen reaches 10 units from the centre, leaving a margin of
        // 2 on every side.
        painter.drawEllipse(QPointF(12, 12), 9, 9);
    });
}

QIcon download(const QColor& colour, int side)
{
    return QIcon(drawn(side, [&](QPainter& painter) {
        painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(12, 4), QPointF(12, 15));
        painter.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
        painter.drawLine(QPointF(5, 20), QPointF(19, 20));
    }));
}

} // namespace done_icons
