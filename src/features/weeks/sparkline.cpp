#include "features/weeks/sparkline.h"

#include "features/theme/app_theme.h"

#include <QPainterPath>

#include <algorithm>

void paintSparkline(QPainter& painter, QRectF area, const std::vector<int>& values, const QColor& color)
{
    if (values.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal dot = 2.5;
    // Inset by the dot's radius, so a dot on the edge isn't cut off.
    const QRectF inner = area.adjusted(dot, dot, -dot, -dot);
    // At least 1, or a list of zeros would divide by zero. With values 1 and 4, the 1 sits a
    // quarter of the way up.
    const int top = std::max(1, *std::max_element(values.begin(), values.end()));
    const qreal step = values.size() > 1 ? inner.width() / qreal(values.size() - 1) : 0;
    auto pointAt = [&](size_t i) {
        // A single value has no step and sits in the middle.
        const qreal x = values.size() > 1 ? inner.left() + step * qreal(i) : inner.center().x();
        return QPointF(x, inner.bottom() - inner.height() * values[i] / top);
    };
    QPainterPath line(pointAt(0));
    for (size_t i = 1; i < values.size(); ++i)
        line.lineTo(pointAt(i));
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(pointAt(values.size() - 1), dot, dot);
    painter.restore();
}

Sparkline::Sparkline(std::vector<int> values, QWidget* parent) : QWidget(parent), _values(std::move(values))
{
    setMinimumSize(sizeHint());
}

void Sparkline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSparkline(painter, rect(), _values, AppTheme::current().colors().primary);
}
