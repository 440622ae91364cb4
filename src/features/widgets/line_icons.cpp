/*
 * Paints outline glyphs for any requested size and colour. lineIconPixmap sets up a cleared
 * canvas, the scale and the pen, then drawGlyph adds the shapes in grid units. The pixel ratio
 * comes from the running application and not from the caller, and lineIcon wraps the single pixmap
 * that results.
 */
#include "features/widgets/line_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Every glyph is drawn on a 24 × 24 grid with a 2-unit stroke.
void drawGlyph(QPainter& p, LineIcon icon)
{
    // A value without a case draws nothing and leaves the pixmap transparent.
    switch (icon) {
    case LineIcon::monitor:
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
        break;
    case LineIcon::globe:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case LineIcon::playCircle: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        QPainterPath triangle;
        triangle.moveTo(10, 8);
        triangle.lineTo(16, 12);
        triangle.lineTo(10, 16);
        // Closing the path draws the third side and joins the corner at the start.
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    case LineIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case LineIcon::lock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse, ending
        // at y = 10; the two lines below bridge the gap to the body.
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(8, 10), QPointF(8, 11));
        p.drawLine(QPointF(16, 10), QPointF(16, 11));
        break;
    case LineIcon::lockOpen:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
        p.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
        // Only the left side reaches the body, which makes the shackle look open.
        p.drawLine(QPointF(8, 8), QPointF(8, 11));
        break;
    case LineIcon::camera:
        p.drawRoundedRect(QRectF(3, 7, 13, 10), 1.5, 1.5);
        p.drawLine(QPointF(16, 11), QPointF(21, 8));
        p.drawLine(QPointF(21, 8), QPointF(21, 16));
        p.drawLine(QPointF(21, 16), QPointF(16, 13));
        break;
    case LineIcon::personOff:
        p.drawEllipse(QRectF(9, 4, 6, 6));
        p.drawArc(QRectF(5, 13, 14, 12), 0, 180 * 16);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case LineIcon::phone:
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        p.drawLine(QPointF(11, 18), QPointF(13, 18));
        break;
    case LineIcon::openInFull:
        p.drawLine(QPointF(14, 4), QPointF(20, 4));
        p.drawLine(QPointF(20, 4), QPointF(20, 10));
        p.drawLine(QPointF(20, 4), QPointF(13, 11));
        p.drawLine(QPointF(4, 14), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(10, 20));
        p.drawLine(QPointF(4, 20), QPointF(11, 13));
        break;
    }
}

} // namespace

QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size)
{
    // This is the highest ratio among the screens, or 1 when there is no application object.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Size 20 at ratio 1.5 allocates 30 by 30 device pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Size 48 scales by 2, so the stroke becomes 4 logical pixels wide.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, icon);
    return pixmap;
}

QIcon lineIcon(LineIcon icon, const QColor& color, int size)
{
    // The icon keeps the ratio of this moment; it has to be made again to be sharp at a higher
    // one.
    return QIcon(lineIconPixmap(icon, color, size));
}
