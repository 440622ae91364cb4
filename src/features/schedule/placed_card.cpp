#include "features/schedule/placed_card.h"

#include "features/schedule/timeline_painter.h"

PlacedCard::PlacedCard(const PlanBlock& block, QWidget* parent) : BlockGrip(parent)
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
