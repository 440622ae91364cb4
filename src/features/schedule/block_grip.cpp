#include "features/schedule/block_grip.h"

#include "features/theme/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal focusRadius = 8;
}

BlockGrip::BlockGrip(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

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
    // Cleared before the signal, since a slot may run the whole drag before it returns; later
    // moves then start no second drag and the release is no tap.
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

void BlockGrip::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter carries the keypad modifier, so that one is let through; with Shift, Ctrl or
    // Alt the key goes to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit activated();
        break;
    case Qt::Key_Up:
        emit moveRequested(-1);
        break;
    case Qt::Key_Down:
        emit moveRequested(1);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        emit deleteRequested();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BlockGrip::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::current().colors().primary, 2));
    painter.setBrush(Qt::NoBrush);
    // Drawn one pixel in, half the pen's width, so the stroke is not clipped at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), focusRadius, focusRadius);
}
