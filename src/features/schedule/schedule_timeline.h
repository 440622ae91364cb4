#pragma once

#include "features/schedule/timeline_painter.h"

#include <QHash>
#include <QWidget>

#include <optional>

class PlacedCard;
class ScheduleBoard;

// The half-hour slots left today, the placed cards and the current-time line.
// Every slot takes dropped blocks: the one under the pointer receives them.
class ScheduleTimeline : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleTimeline(ScheduleBoard& board, QWidget* parent = nullptr);

    TimelineScene scene() const;
    PlacedCard* card(const QString& blockId) const { return _cards.value(blockId); }

signals:
    void cardTapped(const PlanBlock& block);
    // A drag moved to `at`, so whatever shows the timeline can scroll there.
    void dragMovedTo(const QPoint& at);
    // A key acted on the block, so the keyboard's focus should follow it.
    void blockActed(const QString& blockId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _syncCards();
    void _placeCards();
    void _hover(QDragMoveEvent* event);
    void _drag(PlacedCard* card);

    ScheduleBoard& _board;
    QHash<QString, PlacedCard*> _cards;
    std::optional<int> _hoveredSlot;
    std::optional<QString> _ghostId;
    PlacedCard* _leaving = nullptr;
};
