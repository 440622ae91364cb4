#include "features/setup/step_dots.h"

#include "features/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal dotHeight = 9;
constexpr qreal dotWidth = 9;
constexpr qreal currentWidth = 26;
constexpr qreal gap = 6;
// Taps a little beside a dot still count: a 9-pixel target is hard to hit.
constexpr qreal tapSlack = 4;
} // namespace

StepDots::StepDots(int count, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), _count(count), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("stepDots"));
    setAccessibleName(QStringLiteral("Steps"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void StepDots::setCurrent(int step)
{
    if (step == _current)
        return;
    _current = step;
    update();
}

QSize StepDots::sizeHint() const
{
    // Exactly one mark is wide, so the total is the same whichever step is current: four steps
    // give 26 + 3 * 15 = 71, and the slack of 4 on both sides makes 79.
    const qreal width = currentWidth + (_count - 1) * (dotWidth + gap);
    return {int(std::ceil(width + 2 * tapSlack)), int(dotHeight + 2 * tapSlack)};
}

QRectF StepDots::dotRect(int step) const
{
    qreal x = tapSlack;
    for (int i = 0; i < step; ++i)
        x += (i == _current ? currentWidth : dotWidth) + gap;
    return {x, tapSlack, step == _current ? currentWidth : dotWidth, dotHeight};
}

void StepDots::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int step = 0; step < _count; ++step) {
        painter.setBrush(step > _current ? AppTheme::faded(colors.text, 0.18) : colors.primary);
        painter.drawRoundedRect(dotRect(step), dotHeight / 2, dotHeight / 2);
    }
}

void StepDots::mousePressEvent(QMouseEvent* event)
{
    for (int step = 0; step < _count; ++step) {
        // Slack of 4 from both neighbours overlaps by 2 in the gap of 6; the lower step wins
        // there, because the loop returns at the first hit.
        if (dotRect(step).adjusted(-tapSlack, -tapSlack, tapSlack, tapSlack).contains(event->position())) {
            _onTap(step);
            return;
        }
    }
}
