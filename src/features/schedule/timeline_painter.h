#pragma once

#include "data/day_plan.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
struct ThemeColors;

// Where a dragged block would land, and whether it may.
struct DropPreview {
    int minute = 0;
    int minutes = 0;
    bool fits = false;
};

// Everything the timeline shows at one moment.
struct TimelineScene {
    int firstSlot = 0;
    int nowMinute = 0;
    std::vector<PlanBlock> scheduled;
    // The card being dragged away: it stays behind as a faint ghost.
    std::optional<QString> ghostId;
    std::optional<DropPreview> preview;
};

// Draws the whole timeline, top to bottom: slots with their labels and lines,
// the drop preview, the placed cards, the current-time line above them all.
void paintTimeline(QPainter& painter, const TimelineScene& scene, qreal width, const ThemeColors& colors);
// One placed card in `rect`; `backgroundOpacity` fades only its fill (the ghost).
void paintPlacedCard(QPainter& painter, const QRectF& rect, const PlanBlock& block, const ThemeColors& colors,
                     qreal backgroundOpacity = 1.0);
// The card's one line of text: its start's clock and the title.
QString placedCardText(const PlanBlock& block);
