#pragma once

#include "data/day_plan.h"
#include "features/schedule/block_grip.h"

// The hit area of one placed block on the timeline; the timeline paints it.
// A card that is not done can be tapped or dragged; a done card takes no input.
class PlacedCard : public BlockGrip {
    Q_OBJECT
public:
    // What the keys do on a card, for its tooltip and a screen reader.
    static const QString placedCardKeys;

    PlacedCard(const PlanBlock& block, QWidget* parent);

    const PlanBlock& block() const { return _block; }
    void setBlock(const PlanBlock& block);

private:
    PlanBlock _block;
};
