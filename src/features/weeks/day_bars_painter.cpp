/*
 * Turns a chart and a size into rectangles and draws them. Nothing is kept between calls: bars,
 * highlights, labels and hit testing rest on the same equal division of the width, and yOf puts
 * the bars and the anchor line on one vertical scale. Callers have to pass the same size and day
 * count throughout, or a hit will not match what was drawn.
 */
#include "features/weeks/day_bars_painter.h"

#include "data/journal.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace day_bars {

namespace {

constexpr qreal topRoom = 18;   // the anchor's label over its line when the line is at the top
constexpr qreal barFill = 0.62; // of a slot's width
constexpr qreal stubHeight = 2;
constexpr qreal radius = 3;

qreal plotHeight(QSizeF size)
{
    // The floor of 1 keeps the height positive when the widget is too small for both bands.
    return std::max<qreal>(size.height() - labelBand - topRoom, 1);
}

// The top of the scale: the anchor or the best day, with a little air above.
qreal scaleTop(const Chart& chart)
{
    // At least 1, so yOf never divides by zero. An anchor of 120 and a best day of 200 give a top
    // of 220.
    int most = std::max(chart.anchorMinutes, 1);
    for (const DayTotal& day : chart.days)
        most = std::max(most, day.minutes);
    return most * 1.1;
}

qreal yOf(const Chart& chart, int minutes, QSizeF size)
{
    // Y grows downwards, so zero minutes land on the bottom of the plot. With a top of 220, 110
    // minutes land halfway up.
    return topRoom + plotHeight(size) * (1 - minutes / scaleTop(chart));
}

QString shortDay(QDate day)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::number(day.day()) + u' ' + QLatin1String(months[day.month() - 1]);
}

} // namespace

QRectF slotRect(int index, int count, QSizeF size)
{
    // The lower limit on count avoids a division by zero for an empty chart.
    const qreal width = size.width() / std::max(count, 1);
    return {index * width, 0, width, size.height() - labelBand};
}

QRectF barRect(const Chart& chart, int index, QSizeF size)
{
    const QRectF slot = slotRect(index, int(chart.days.size()), size);
    const qreal width = slot.width() * barFill;
    const qreal bottom = slot.bottom();
    // The smaller y is the higher edge, so a day with no minutes still shows a stub 2 pixels tall.
    const qreal top = std::min(yOf(chart, chart.days[size_t(index)].minutes, size), bottom - stubHeight);
    return {slot.center().x() - width / 2, top, width, bottom - top};
}

qreal anchorY(const Chart& chart, QSizeF size)
{
    return yOf(chart, chart.anchorMinutes, size);
}

int dayAt(QPointF point, int count, QSizeF size)
{
    // The full height counts, label band included, so pointing at a date under a bar finds its day
    // too.
    if (count <= 0 || point.x() < 0 || point.x() >= size.width() || point.y() < 0 || point.y() >= size.height())
        return -1;
    // At 700 wide with 28 days a slot is 25, so x = 60 gives 2.4 and day 2. The clamp catches
    // rounding at the right edge.
    return std::clamp(int(point.x() / (size.width() / count)), 0, count - 1);
}

void paint(QPainter& painter, QSizeF size, const Chart& chart, const ThemeColors& colors, int highlighted)
{
    // The caller gets its painter back unchanged; DayBarsChart goes on to draw the focus ring with
    // it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(chart.days.size());
    const qreal baseline = size.height() - labelBand;

    if (highlighted >= 0 && highlighted < count) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::faded(colors.text, 0.08));
        painter.drawRoundedRect(slotRect(highlighted, count, size).adjusted(1, 2, -1, 0), 4, 4);
    }

    painter.setPen(QPen(colors.outline, 1));
    painter.drawLine(QPointF(0, baseline + 0.5), QPointF(size.width(), baseline + 0.5));

    for (int i = 0; i < count; ++i) {
        const DayTotal& day = chart.days[size_t(i)];
        const bool met = day.minutes >= chart.anchorMinutes;
        // Zero is tested first, so a day without minutes keeps the outline colour even if the
        // anchor is 0.
        const QColor fill = day.minutes == 0 ? colors.outline
                            : met            ? colors.primary
                                             : AppTheme::faded(colors.primary, 0.45);
        QPainterPath bar;
        const QRectF rect = barRect(chart, i, size);
        // Rounded at the top only: the bar stands on the baseline.
        bar.addRoundedRect(rect, std::min(radius, rect.height() / 2), std::min(radius, rect.height() / 2));
        // A square lower half covers the rounded bottom corners.
        bar.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
        // The two shapes overlap, and Qt's default odd-even rule would leave that overlap
        // unfilled.
        bar.setFillRule(Qt::WindingFill);
        painter.fillPath(bar.simplified(), fill);
    }

    // Every seventh day back from today is named under its bar; today in the primary colour.
    QFont font = AppTheme::font(TextStyle::labelSmall);
    painter.setFont(font);
    // Counts back from the last day: 28 days label indexes 27, 20, 13 and 6.
    for (int i = count - 1; i >= 0; i -= 7) {
        const bool isToday = chart.days[size_t(i)].day == chart.today;
        const QString label = isToday ? QStringLiteral("Today") : shortDay(chart.days[size_t(i)].day);
        const QRectF slot = slotRect(i, count, size);
        const qreal width = QFontMetricsF(font).horizontalAdvance(label) + 4;
        QRectF box(slot.center().x() - width / 2, baseline + 4, width, labelBand - 4);
        // A label wider than the last slot would run past the right edge, so it is shifted left to
        // end there.
        box.moveRight(std::min(box.right(), size.width()));
        painter.setPen(isToday ? colors.primary : colors.secondaryText);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, label);
        if (isToday) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.primary);
            painter.drawEllipse(QPointF(slot.center().x(), baseline + 2.5), 1.8, 1.8);
        }
    }

    // Rounding and adding a half keeps the dashed line crisp. It is drawn after the bars so that
    // it stays visible across them.
    const qreal anchor = std::round(anchorY(chart, size)) + 0.5;
    QPen dashed(colors.amber, 1.2, Qt::DashLine);
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.drawLine(QPointF(0, anchor), QPointF(size.width(), anchor));
    const QString anchorLabel = QStringLiteral("Anchor ") + hoursText(chart.anchorMinutes);
    painter.setPen(colors.amber);
    // The text box starts 17 above the line and ends 2 above it, which fits in topRoom even when
    // the line is at its highest.
    painter.drawText(QRectF(0, anchor - 17, size.width(), 15), Qt::AlignLeft | Qt::AlignBottom, anchorLabel);
    painter.restore();
}

} // namespace day_bars
