#include "features/schedule/schedule_timeline.h"

#include "features/schedule/block_mime.h"
#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_board.h"
#include "features/schedule/timeline_geometry.h"
#include "features/theme/app_theme.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include <set>

ScheduleTimeline::ScheduleTimeline(ScheduleBoard& board, QWidget* parent) : QWidget(parent), _board(board)
{
    setObjectName(QStringLiteral("timeline"));
    setAccessibleName(QStringLiteral("Today’s timeline"));
    setAcceptDrops(true);
    connect(&_board, &ScheduleBoard::planChanged, this, [this] {
        _syncCards();
        update();
    });
    connect(&_board, &ScheduleBoard::hoverChanged, this, qOverload<>(&QWidget::update));
    _syncCards();
}

TimelineScene ScheduleTimeline::scene() const
{
    TimelineScene scene{.firstSlot = _board.firstSlot(),
                        .nowMinute = _board.nowMinute(),
                        .scheduled = _board.plan().scheduled(),
                        .ghostId = _ghostId,
                        .preview = std::nullopt};
    // Both are needed: the slot gives the preview its place and the block its length.
    if (_board.hoverMinute() && _board.draggedBlock())
        scene.preview = DropPreview{*_board.hoverMinute(), _board.draggedBlock()->minutes, _board.hoverFits()};
    return scene;
}

void ScheduleTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTimeline(painter, scene(), width(), AppTheme::current().colors());
}

void ScheduleTimeline::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeCards();
}

void ScheduleTimeline::_syncCards()
{
    // The height depends on the first slot, which can move on with the clock.
    setFixedHeight(int(timeline::height(_board.firstSlot())));
    std::set<QString> shown;
    for (const PlanBlock& block : _board.plan().scheduled()) {
        // A block without a rectangle is left out of the shown set, so a card it had before is
        // removed below.
        if (!timeline::cardRect(block, _board.firstSlot(), width()))
            continue;
        shown.insert(block.id);
        // A card is reused rather than rebuilt, which keeps its keyboard focus when its block
        // moves.
        if (PlacedCard* card = _cards.value(block.id)) {
            card->setBlock(block);
            continue;
        }
        auto* card = new PlacedCard(block, this);
        // Enter asks as a tap does, with the same dialog.
        const auto ask = [this, card] {
            emit blockActed(card->block().id);
            emit cardTapped(card->block());
        };
        connect(card, &PlacedCard::tapped, this, ask);
        connect(card, &PlacedCard::activated, this, ask);
        connect(card, &PlacedCard::moveRequested, this, [this, card](int steps) {
            emit blockActed(card->block().id);
            _board.shift(card->block().id, steps);
        });
        connect(card, &PlacedCard::deleteRequested, this, [this, card] {
            // Sent first: unschedule updates the cards before it returns, and the screen has to
            // know by then which block to follow.
            emit blockActed(card->block().id);
            _board.unschedule(card->block().id);
        });
        connect(card, &PlacedCard::dragStarted, this, [this, card] { _drag(card); });
        card->show();
        _cards.insert(block.id, card);
    }
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (shown.count(it.key())) {
            ++it;
            continue;
        }
        // Deletion is put off because this can run inside a signal of the very same card, such as
        // the key that sent its block away.
        it.value()->hide();
        // The dragged card's drag is still unwinding on the stack: it goes
        // once the drag has ended.
        if (it.key() == _ghostId)
            _leaving = it.value();
        else
            it.value()->deleteLater();
        it = _cards.erase(it);
    }
    _placeCards();
}

void ScheduleTimeline::_placeCards()
{
    for (PlacedCard* card : std::as_const(_cards)) {
        if (const std::optional<QRectF> rect = timeline::cardRect(card->block(), _board.firstSlot(), width()))
            card->setGeometry(rect->toAlignedRect());
    }
}

void ScheduleTimeline::_drag(PlacedCard* card)
{
    // A copy, as the card may be given new data or leave while the drag runs.
    const PlanBlock block = card->block();
    // A 200 by 40 card at a pixel ratio of 2 gets 400 by 80 pixels and still measures 200 by 40.
    QPixmap image(card->size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.85);
        paintPlacedCard(painter, QRectF(QPointF(0, 0), card->size()), block, AppTheme::current().colors());
    }
    QPointer<ScheduleTimeline> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(blockMimeData(block.id).release());
    drag->setPixmap(image);
    drag->setHotSpot(card->mapFromGlobal(QCursor::pos()));
    // Set before the drag runs, because _syncCards checks it to keep the dragged card alive.
    _ghostId = block.id;
    _board.startDrag(block.id);
    // Returns only when the drag ends, but events keep running: a refresh can change the cards, or
    // the timeline itself can be deleted meanwhile.
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    // Cleared before endDrag, whose signal asks for a repaint without the ghost.
    _ghostId.reset();
    if (_leaving)
        _leaving->deleteLater();
    _leaving = nullptr;
    _board.endDrag();
}

void ScheduleTimeline::_hover(QDragMoveEvent* event)
{
    const std::optional<QString> id = blockIdOf(event->mimeData());
    if (!id) {
        event->ignore();
        return;
    }
    emit dragMovedTo(event->position().toPoint());
    const int slot = timeline::slotAt(event->position().y(), _board.firstSlot());
    if (_hoveredSlot && *_hoveredSlot != slot)
        _board.leave(*_hoveredSlot);
    _hoveredSlot = slot;
    const bool fits = _board.hover(*id, slot);
    // The answer is given for the whole slot, so Qt need not ask again until the pointer leaves
    // it.
    const QRect slotRect(0, int(timeline::yOf(slot, _board.firstSlot())), width(), int(timeline::slotHeight));
    if (fits) {
        event->setDropAction(Qt::MoveAction);
        event->accept(slotRect);
    } else {
        event->ignore(slotRect);
    }
}

void ScheduleTimeline::dragEnterEvent(QDragEnterEvent* event)
{
    _hover(event);
    // The timeline is one widget holding every slot: it keeps following the
    // drag even over a slot that refuses the block.
    if (blockIdOf(event->mimeData()) && !event->isAccepted()) {
        // A refused enter would stop the later move events; accepting with no action keeps them
        // coming without promising a drop.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void ScheduleTimeline::dragMoveEvent(QDragMoveEvent* event)
{
    _hover(event);
}

void ScheduleTimeline::dragLeaveEvent(QDragLeaveEvent*)
{
    if (_hoveredSlot)
        _board.leave(*_hoveredSlot);
    _hoveredSlot.reset();
}

void ScheduleTimeline::dropEvent(QDropEvent* event)
{
    _hoveredSlot.reset();
    const std::optional<QString> id = blockIdOf(event->mimeData());
    if (!id) {
        event->ignore();
        return;
    }
    // The slot is worked out again from the drop point and the board checks the fit itself, so the
    // last hover is not relied on.
    if (_board.drop(*id, timeline::slotAt(event->position().y(), _board.firstSlot())))
        event->acceptProposedAction();
    else
        event->ignore();
}
