#pragma once

#include "data/history_totals.h"
#include "features/theme/app_theme.h"

#include <QDate>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <vector>

// The bar chart of focused minutes per day: one bar per day, oldest on the
// left, the anchor as a dashed line across, today marked under its bar. A
// plain painter, so tests draw it into an image.
namespace day_bars {

struct Chart {
    std::vector<DayTotal> days;
    int anchorMinutes = 0;
    QDate today;
};

// The band under the bars that holds the day labels.
inline constexpr qreal labelBand = 22;

// Day `index`'s column, the full height of the plot; a pointer anywhere in it points at that day.
QRectF slotRect(int index, int count, QSizeF size);
// The bar itself; a day without minutes keeps a thin stub, so it can still be found.
QRectF barRect(const Chart& chart, int index, QSizeF size);
// Where the anchor's line runs.
qreal anchorY(const Chart& chart, QSizeF size);
// The day under a point, or -1.
int dayAt(QPointF point, int count, QSizeF size);

// `highlighted` is the day under the pointer or the keyboard's day, -1 for none.
void paint(QPainter& painter, QSizeF size, const Chart& chart, const ThemeColors& colors, int highlighted = -1);

} // namespace day_bars
