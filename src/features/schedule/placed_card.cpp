/*
 * Keeps a card's name, tooltip, cursor and enabled state in step with its block. setBlock sets
 * them all again, so a card can be reused whenever the plan changes.
 */
#include "features/schedule/placed_card.h"

#include "features/schedule/timeline_painter.h"
#include "features/widgets/keyed_name.h"

const QString PlacedCard::placedCardKeys = QStringLiteral(
    "Enter: start or unplace it · Up and Down: half an hour earlier or later · Delete: back to the tray");

PlacedCard::PlacedCard(const PlanBlock& block, QWidget* parent) : BlockGrip(parent)
{
    setObjectName(keyedName(QLatin1String("placedCard"), block.id));
    setBlock(block);
}

void PlacedCard::setBlock(const PlanBlock& block)
{
    _block = block;
    QString name = placedCardText(block) + QStringLiteral(" · ") + QString::number(block.minutes) + QStringLiteral("m");
    if (block.done)
        name += QStringLiteral(", done");
    setAccessibleName(name);
    setToolTip(block.done ? block.title : block.title + QLatin1Char('\n') + placedCardKeys);
    setAccessibleDescription(block.done ? QString() : placedCardKeys);
    // A disabled widget handles no mouse or key events, which is what stops a done card from being
    // dragged, tapped or moved.
    setEnabled(!block.done);
    setCursor(block.done ? Qt::ArrowCursor : Qt::OpenHandCursor);
}
