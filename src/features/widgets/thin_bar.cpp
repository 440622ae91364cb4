/*
 * Draws a rounded track and, over its left part, a rounded fill. Values are reduced to a whole
 * pixel width in _shownWidth, which both decides whether to repaint and is what paintEvent draws.
 */
#include "features/widgets/thin_bar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ThinBar::ThinBar(int thickness, QColor track, QColor fill, QWidget* parent)
    : QWidget(parent), _track(track), _fill(fill)
{
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

int ThinBar::_fillWidth(double value) const
{
    return int(std::lround(value * width()));
}

void ThinBar::setValue(double value)
{
    // NaN and infinities count as empty. The exact value is stored even when the pixel width stays
    // the same, so a later resize starts from it.
    _value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    const int fill = _fillWidth(_value);
    if (fill == _shownWidth)
        return;
    _shownWidth = fill;
    update();
}

void ThinBar::setColors(const QColor& track, const QColor& fill)
{
    if (track == _track && fill == _fill)
        return;
    _track = track;
    _fill = fill;
    update();
}

void ThinBar::resizeEvent(QResizeEvent*)
{
    // No update() is needed, as growing or shrinking the widget already brings a repaint.
    _shownWidth = _fillWidth(_value);
}

void ThinBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(_track);
    painter.drawRoundedRect(rect(), radius, radius);
    if (_shownWidth > 0) {
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRect(0, 0, _shownWidth, height()), radius, radius);
    }
}
