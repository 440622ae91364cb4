#include "features/schedule/block_grip.h"

#include <QApplication>
#include <QMouseEvent>

void BlockGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _pressedAt = event->position().toPoint();
}

void BlockGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - *_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    _pressedAt.reset();
    emit dragStarted();
}

void BlockGrip::mouseReleaseEvent(QMouseEvent* event)
{
    const bool pressed = _pressedAt.has_value();
    _pressedAt.reset();
    if (pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}
