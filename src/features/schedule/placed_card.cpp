#include "features/schedule/placed_card.h"

#include "features/schedule/timeline_painter.h"

#include <QApplication>
#include <QMouseEvent>

PlacedCard::PlacedCard(const PlanBlock& block, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placedCard:") + block.id);
    setBlock(block);
}

void PlacedCard::setBlock(const PlanBlock& block)
{
    _block = block;
    QString name = placedCardText(block) + QStringLiteral(" · ") + QString::number(block.minutes) + QStringLiteral("m");
    if (block.done)
        name += QStringLiteral(", done");
    setAccessibleName(name);
    setToolTip(block.title);
    setEnabled(!block.done);
    setCursor(block.done ? Qt::ArrowCursor : Qt::OpenHandCursor);
}

void PlacedCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _pressedAt = event->position().toPoint();
}

void PlacedCard::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - *_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    _pressedAt.reset();
    emit dragStarted(this);
}

void PlacedCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = _pressedAt.has_value();
    _pressedAt.reset();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(_block);
}
