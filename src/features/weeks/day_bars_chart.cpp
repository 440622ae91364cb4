/*
 * Shows a day_bars::Chart and lets the pointer and the keyboard each pick a day in it. _hovered
 * follows the mouse and _current follows the keys; both are indexes into the chart's days, with -1
 * for none. Drawing, hit testing and tooltips take their geometry from day_bars with the widget's
 * present size, so they agree after a resize. Until setChart supplies days, nothing is painted and
 * the arrow keys do nothing.
 */
#include "features/weeks/day_bars_chart.h"

#include "data/journal.h"
#include "features/weeks/day_bars_table.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

DayBarsChart::DayBarsChart(QWidget* parent) : QWidget(parent)
{
    installDayBarsTable();
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and hovering would not
    // highlight anything.
    setMouseTracking(true);
    setMinimumHeight(sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Focused minutes per day"));
    setAccessibleDescription(
        QStringLiteral("One row per day, oldest first. Left and right arrows go from day to day."));
}

void DayBarsChart::setChart(day_bars::Chart chart)
{
    _chart = std::move(chart);
    // An empty chart gives -1 here, which _announce takes as no day.
    _current = dayCount() - 1;
    // The old index could lie past the end of the new list; the next mouse move finds the day
    // again.
    _hovered = -1;
    update();
}

int DayBarsChart::highlighted() const
{
    if (_hovered >= 0)
        return _hovered;
    return hasFocus() ? _current : -1;
}

QString DayBarsChart::cellText(int day, int column) const
{
    if (day < 0 || day >= dayCount())
        return {};
    const DayTotal& total = _chart.days[size_t(day)];
    if (column == 0)
        return dayText(total.day.startOfDay());
    return QString::number(total.minutes) + QStringLiteral(" min");
}

// The session part is left out at zero and takes its plural from the count: 1 gives "in 1
// session", 2 gives "in 2 sessions".
QString DayBarsChart::dayDescription(int day) const
{
    if (day < 0 || day >= dayCount())
        return {};
    const DayTotal& total = _chart.days[size_t(day)];
    QString text = dayText(total.day.startOfDay());
    if (total.day == _chart.today)
        text += QStringLiteral(" (today)");
    text += QStringLiteral(": ") + hoursText(total.minutes) + QStringLiteral(" focused");
    if (total.sessions > 0)
        text += QStringLiteral(" in %1 session%2").arg(total.sessions).arg(total.sessions == 1 ? "" : "s");
    if (total.minutes >= _chart.anchorMinutes)
        text += QStringLiteral(", anchor met");
    return text;
}

QRect DayBarsChart::dayRect(int day) const
{
    return day_bars::slotRect(day, dayCount(), size()).toAlignedRect();
}

bool DayBarsChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int day = day_bars::dayAt(help->pos(), dayCount(), size());
        if (day >= 0)
            QToolTip::showText(help->globalPos(), dayDescription(day), this, dayRect(day));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void DayBarsChart::paintEvent(QPaintEvent*)
{
    // Also protects the focus ring below, since _current is -1 when there are no days.
    if (_chart.days.empty())
        return;
    QPainter painter(this);
    day_bars::paint(painter, size(), _chart, AppTheme::current().colors(), highlighted());
    if (hasFocus()) {
        // The keyboard's day gets a ring as well, so focus shows without a pointer.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::current().colors().primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(dayRect(_current)).adjusted(1, 2, -1, 0), 4, 4);
    }
}

void DayBarsChart::mouseMoveEvent(QMouseEvent* event)
{
    const int day = day_bars::dayAt(event->position(), dayCount(), size());
    // Repaints only when the pointer crosses into another day, not for each pixel it moves.
    if (day != _hovered) {
        _hovered = day;
        update();
    }
}

void DayBarsChart::leaveEvent(QEvent*)
{
    _hovered = -1;
    update();
}

void DayBarsChart::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        _moveTo(_current - 1);
        break;
    case Qt::Key_Right:
        _moveTo(_current + 1);
        break;
    case Qt::Key_Home:
        _moveTo(0);
        break;
    case Qt::Key_End:
        _moveTo(dayCount() - 1);
        break;
    default:
        // Other keys go to the base class, which lets them travel on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
}

void DayBarsChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    _announce();
    update();
}

void DayBarsChart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The keyboard's tooltip would otherwise linger after focus has moved elsewhere.
    QToolTip::hideText();
    update();
}

void DayBarsChart::_moveTo(int day)
{
    if (dayCount() == 0)
        return;
    // Stops at the ends instead of wrapping: Right on the last day stays there and announces it
    // again.
    _current = std::clamp(day, 0, dayCount() - 1);
    _announce();
    update();
}

void DayBarsChart::_announce()
{
    if (_current < 0)
        return;
    const QRect slot = dayRect(_current);
    QToolTip::showText(mapToGlobal(QPoint(slot.center().x(), slot.top())), dayDescription(_current), this, slot);
    QAccessibleEvent focus(this, QAccessible::Focus);
    // Names the first cell of the day's row, counting cells row by row: with two columns, index 3
    // is child 6.
    focus.setChild(_current * columnCount);
    QAccessible::updateAccessibility(&focus);
}
