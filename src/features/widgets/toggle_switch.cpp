#include "features/widgets/toggle_switch.h"

#include "features/theme/app_theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted 44 by 26 the track is 42 by 24 with a radius of 12. The thumb then has radius
    // 8 centred at x 31 when on, and radius 5 at x 13 when off.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    painter.setPen(on ? Qt::NoPen : QPen(colors.outline, 2));
    painter.setBrush(on ? colors.primary : AppTheme::faded(colors.outline, 0.35));
    // The further inset leaves room for the outline, whose 2-pixel pen is centred on the edge.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    const qreal thumb = on ? radius - 4 : radius - 7;
    const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? colors.onPrimary : colors.outline);
    painter.drawEllipse(centre, thumb, thumb);
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::faded(colors.primary, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 0.5, radius + 0.5);
    }
}
