#pragma once

#include "data/day_plan.h"

#include <QPoint>
#include <QWidget>

// The hit area of one placed block on the timeline; the timeline paints it.
// A card that is not done can be tapped or dragged; a done card takes no input.
class PlacedCard : public QWidget {
    Q_OBJECT
public:
    PlacedCard(const PlanBlock& block, QWidget* parent);

    const PlanBlock& block() const { return _block; }
    void setBlock(const PlanBlock& block);

signals:
    void tapped(const PlanBlock& block);
    void dragStarted(PlacedCard* card);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlanBlock _block;
    std::optional<QPoint> _pressedAt;
};
