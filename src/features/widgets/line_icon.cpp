/*
 * Strokes small icons with QPainter and returns them as a pixmap or as an icon holding two
 * resolutions. lineIconPixmap prepares a transparent canvas, scales it so that the 24-unit grid
 * fills the requested size, sets the pen and an empty brush, and passes the painter to draw, which
 * picks the shapes. The shapes rely on that setup and set no pen of their own, so colour and
 * stroke width are decided in one place.
 */
#include "features/widgets/line_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Every icon is drawn on a 24-unit grid with a 2-unit pen.
void draw(QPainter& p, LineIcon icon)
{
    // Used by the cases that join segments into one outline, so that their corners get the pen's
    // round joins.
    QPainterPath path;
    // There is no default case: a value without a case leaves the pixmap transparent.
    switch (icon) {
    case LineIcon::target:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 5, 5);
        // The brush is empty up to here, so the two rings stay outlines and only the centre dot is
        // filled.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(12, 12), 1.5, 1.5);
        return;
    case LineIcon::timeline:
        p.drawLine(QPointF(4, 5), QPointF(4, 19));
        p.drawRoundedRect(QRectF(8, 4, 12, 4), 1, 1);
        p.drawRoundedRect(QRectF(8, 10, 8, 4), 1, 1);
        p.drawRoundedRect(QRectF(8, 16, 10, 4), 1, 1);
        return;
    case LineIcon::chevronLeft:
        p.drawPolyline(QPolygonF({QPointF(15, 6), QPointF(9, 12), QPointF(15, 18)}));
        return;
    case LineIcon::chevronRight:
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
        return;
    case LineIcon::expandMore:
        p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
        return;
    case LineIcon::expandLess:
        p.drawPolyline(QPolygonF({QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)}));
        return;
    case LineIcon::flag:
        p.drawLine(QPointF(6, 3), QPointF(6, 21));
        path.moveTo(6, 4);
        path.lineTo(18, 4);
        path.lineTo(15, 8.5);
        path.lineTo(18, 13);
        // The outline is left open on this side because the pole at x = 6 already draws it.
        path.lineTo(6, 13);
        p.drawPath(path);
        return;
    case LineIcon::link:
        // A corner radius of 4 on a height of 8 makes the ends half circles. The two shapes
        // overlap by one unit, from x = 11.5 to 12.5.
        p.drawRoundedRect(QRectF(2.5, 8, 10, 8), 4, 4);
        p.drawRoundedRect(QRectF(11.5, 8, 10, 8), 4, 4);
        return;
    case LineIcon::addOn:
        path.moveTo(5, 7);
        path.lineTo(9, 7);
        // Path arcs take degrees, counter-clockwise from three o'clock. Starting at 180 and
        // sweeping -180 runs from the left over the top to the right, a bump on the upper edge.
        // arcTo first draws a straight line from (9, 7) to the arc's start at (9, 5.5).
        path.arcTo(QRectF(9, 3, 5, 5), 180, -180);
        path.lineTo(18, 7);
        path.lineTo(18, 11);
        // This one starts at the top and runs clockwise past the right side to the bottom, so the
        // bump points outwards from the right edge.
        path.arcTo(QRectF(17, 11, 5, 5), 90, -180);
        path.lineTo(18, 20);
        path.lineTo(5, 20);
        path.closeSubpath();
        p.drawPath(path);
        return;
    case LineIcon::folder:
        path.moveTo(3, 6);
        path.lineTo(9, 6);
        path.lineTo(11, 8);
        path.lineTo(21, 8);
        path.lineTo(21, 19);
        path.lineTo(3, 19);
        path.closeSubpath();
        p.drawPath(path);
        return;
    case LineIcon::copy:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        // The sheet behind is an open line that stops short of the front sheet, which begins at x
        // = 8 and y = 8, so no stroke shows through it.
        p.drawPolyline(QPolygonF({QPointF(16, 5), QPointF(16, 3), QPointF(4, 3), QPointF(4, 17), QPointF(6, 17)}));
        return;
    case LineIcon::anchor:
        p.drawEllipse(QPointF(12, 5), 2, 2);
        p.drawLine(QPointF(12, 7), QPointF(12, 21));
        p.drawLine(QPointF(8, 10), QPointF(16, 10));
        // drawArc counts in sixteenths of a degree, unlike arcTo. From 180 over another 180 it
        // draws the lower half of the ellipse, whose lowest point (12, 21) meets the end of the
        // upright line.
        p.drawArc(QRectF(4, 9, 16, 12), 180 * 16, 180 * 16);
        return;
    case LineIcon::verified: {
        // A twelve-point seal.
        for (int i = 0; i <= 24; ++i) {
            // Each step is 15 degrees, with even steps on radius 10 and odd ones on 8. Step 0
            // gives (22, 12), step 1 lies further in, and step 24 comes back to the start and
            // closes the outline.
            const qreal angle = i * std::numbers::pi / 12;
            const qreal radius = i % 2 == 0 ? 10 : 8;
            const QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
            i == 0 ? path.moveTo(point) : path.lineTo(point);
        }
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 9)}));
        return;
    }
    case LineIcon::refresh:
        // The arc runs from 60 to 360 degrees and leaves a gap at the upper right, with the
        // arrowhead by the gap's upper end.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(17.5, 5.5), QPointF(15, 9)}));
        return;
    case LineIcon::download:
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        p.drawLine(QPointF(5, 20), QPointF(19, 20));
        return;
    case LineIcon::openInNew:
        p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawLine(QPointF(20, 4), QPointF(11, 13));
        return;
    case LineIcon::monitor:
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
        return;
    case LineIcon::globe:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        return;
    case LineIcon::playCircle:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(16, 12), QPointF(10, 16)}));
        return;
    case LineIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        return;
    case LineIcon::lock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
        // The half ellipse ends at y = 10, so two short lines carry it down to the body at y = 11.
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(8, 10), QPointF(8, 11));
        p.drawLine(QPointF(16, 10), QPointF(16, 11));
        return;
    case LineIcon::lockOpen:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
        // Here the arc ends at y = 8 and only the left side is carried down to the body; the right
        // end hangs free.
        p.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 8), QPointF(8, 11));
        return;
    case LineIcon::camera:
        p.drawRoundedRect(QRectF(3, 7, 13, 10), 1.5, 1.5);
        p.drawLine(QPointF(16, 11), QPointF(21, 8));
        p.drawLine(QPointF(21, 8), QPointF(21, 16));
        p.drawLine(QPointF(21, 16), QPointF(16, 13));
        return;
    case LineIcon::personOff:
        p.drawEllipse(QRectF(9, 4, 6, 6));
        p.drawArc(QRectF(5, 13, 14, 12), 0, 180 * 16);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        return;
    case LineIcon::phone:
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        p.drawLine(QPointF(11, 18), QPointF(13, 18));
        return;
    case LineIcon::openInFull:
        p.drawLine(QPointF(14, 4), QPointF(20, 4));
        p.drawLine(QPointF(20, 4), QPointF(20, 10));
        p.drawLine(QPointF(20, 4), QPointF(13, 11));
        p.drawLine(QPointF(4, 14), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(10, 20));
        p.drawLine(QPointF(4, 20), QPointF(11, 13));
        return;
    }
}

} // namespace

QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    // The pixmap is allocated in device pixels: size 18 at ratio 2 gives 36 by 36, which still
    // counts as 18 logical pixels once the ratio is set.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter already works in logical pixels, so the ratio must not be applied again. Size 18
    // scales by 0.75, which makes the 2-unit pen 1.5 logical pixels wide.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter, icon);
    return pixmap;
}

QIcon lineIcon(LineIcon icon, const QColor& color, int size)
{
    QIcon made;
    // With both resolutions in the icon, Qt can pick the one that suits the screen.
    made.addPixmap(lineIconPixmap(icon, color, size, 1.0));
    made.addPixmap(lineIconPixmap(icon, color, size, 2.0));
    return made;
}
