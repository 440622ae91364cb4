#include "features/schedule/schedule_tray.h"

#include "features/schedule/block_mime.h"
#include "features/schedule/flow_layout.h"
#include "features/schedule/schedule_board.h"
#include "features/schedule/tray_chip.h"
#include "features/theme/app_theme.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace {
constexpr int minimumTrayHeight = 52;
constexpr qreal trayRadius = 12;
}

ScheduleTray::ScheduleTray(ScheduleBoard& board, QWidget* parent) : QFrame(parent), _board(board)
{
    setObjectName(QStringLiteral("tray"));
    setAccessibleName(QStringLiteral("Tray"));
    setAcceptDrops(true);
    setMinimumHeight(minimumTrayHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    auto* chips = new QWidget(this);
    _flow = new FlowLayout(chips);
    _flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chips);
    _empty = new QLabel(this);
    _empty->setObjectName(QStringLiteral("trayEmptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(_empty, TextStyle::bodySmall);
    column->addWidget(_empty);

    // The direct call fills the tray from the plan as it already stands; later updates arrive
    // through planChanged.
    connect(&_board, &ScheduleBoard::planChanged, this, &ScheduleTray::_sync);
    _sync();
}

void ScheduleTray::_sync()
{
    const std::vector<PlanBlock> blocks = _board.plan().tray();
    QStringList shown;
    for (const PlanBlock& block : blocks)
        shown << block.id + QLatin1Char('\n') + trayChipText(block);
    const QString emptyText = _board.plan().blocks().empty()
                                  ? QStringLiteral("Add tasks above, then drag them into the day.")
                                  : QStringLiteral("Everything is placed. Drag one back here to unplace it.");
    // Set ahead of the early return: an empty tray can stay empty while the plan gains or loses
    // its blocks, and the wording has to follow.
    _empty->setText(emptyText);
    _empty->setAccessibleName(emptyText);
    _empty->setVisible(blocks.empty());
    // A block going from 25 to 50 minutes changes its entry and rebuilds the chips. A change to
    // placed blocks alone leaves the list equal, so the chips and their focus stay.
    if (shown == _shown)
        return;
    _shown = shown;

    // The chips are made anew: the keyboard stays with the block it was on.
    std::optional<QString> focusedId;
    const QWidget* held = window()->focusWidget();
    for (TrayChip* chip : std::as_const(_chips)) {
        if (held && (held == chip || chip->isAncestorOf(held)))
            focusedId = chip->block().id;
    }
    // This frees only the layout's items; the chip widgets outlive them and are dealt with next.
    while (QLayoutItem* item = _flow->takeAt(0))
        delete item;
    // Deletion is deferred because a chip's own signal may have led here, with its handler still
    // reading the id by reference.
    for (TrayChip* chip : std::as_const(_chips)) {
        chip->hide();
        // The dragged chip's drag is still unwinding on the stack.
        if (chip == _dragged)
            _leaving = chip;
        else
            chip->deleteLater();
    }
    _chips.clear();
    for (const PlanBlock& block : blocks) {
        auto* chip = new TrayChip(block, _flow->parentWidget());
        connect(chip, &TrayChip::removeRequested, this, [this](const QString& id) {
            emit blockActed(id);
            _board.remove(id);
        });
        // A chip is dragged into the day; from the keyboard Enter places it.
        connect(chip, &TrayChip::activated, this, [this, id = block.id] {
            emit blockActed(id);
            _board.placeInFreeSlot(id);
        });
        // The id is captured by value, since `block` refers into a vector that is gone once _sync
        // returns.
        connect(chip, &TrayChip::deleteRequested, this, [this, id = block.id] {
            emit blockActed(id);
            _board.remove(id);
        });
        connect(chip, &TrayChip::dragStarted, this, [this, chip] { _drag(chip); });
        _flow->addWidget(chip);
        chip->show();
        _chips.insert(block.id, chip);
    }
    // A block that has left the tray has no chip to focus, so the focus is then left alone.
    if (focusedId && _chips.contains(*focusedId))
        _chips.value(*focusedId)->setFocus(Qt::OtherFocusReason);
}

QList<TrayChip*> ScheduleTray::chips() const
{
    // _chips is a hash without a useful order, so the order comes from the layout.
    QList<TrayChip*> inOrder;
    for (int i = 0; i < _flow->count(); ++i) {
        if (auto* chip = qobject_cast<TrayChip*>(_flow->itemAt(i)->widget()))
            inOrder << chip;
    }
    return inOrder;
}

void ScheduleTray::_drag(TrayChip* chip)
{
    // Grabbed before the fading effect is set, so the picture under the pointer is drawn at 0.9
    // while the chip left behind fades to 0.35.
    const QPixmap face = chip->grab();
    QPixmap image(face.size());
    // The size is in device pixels: a 100 × 30 chip at ratio 2 gives 200 × 60. Without the same
    // ratio here the face would be drawn at the wrong scale.
    image.setDevicePixelRatio(face.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.9);
        painter.drawPixmap(0, 0, face);
    }
    auto* faded = new QGraphicsOpacityEffect(chip);
    faded->setOpacity(0.35);
    chip->setGraphicsEffect(faded);

    // The tray itself may be destroyed while exec runs its event loop; after that no member may be
    // touched.
    QPointer<ScheduleTray> self(this);
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data, hence the release.
    drag->setMimeData(blockMimeData(chip->block().id).release());
    drag->setPixmap(image);
    drag->setHotSpot(chip->mapFromGlobal(QCursor::pos()));
    _dragged = chip;
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    // _sync sets _leaving when it replaced the chip during the drag, and leaves deleting it to
    // this point. Otherwise the chip is still shown, and clearing the effect restores its full
    // opacity.
    if (_leaving)
        _leaving->deleteLater();
    else
        chip->setGraphicsEffect(nullptr);
    _leaving = nullptr;
    _dragged = nullptr;
    // Reached after a cancelled drag as well as a drop, so the board hears of the end either way.
    _board.endDrag();
}

void ScheduleTray::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outline, 1));
    painter.setBrush(_tinted ? AppTheme::faded(colors.primary, 0.08) : QColor(Qt::transparent));
    // The half-unit inset keeps the 1-unit outline inside the widget: on a width of 200 the line's
    // centre runs from 0.5 to 199.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), trayRadius, trayRadius);
}

void ScheduleTray::_setTinted(bool tinted)
{
    if (_tinted == tinted)
        return;
    _tinted = tinted;
    update();
}

void ScheduleTray::dragEnterEvent(QDragEnterEvent* event)
{
    const std::optional<QString> id = blockIdOf(event->mimeData());
    // The tint follows this check, so a block the board won't take back leaves the tray plain.
    if (!id || !_board.takesBackToTray(*id)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    _setTinted(true);
}

void ScheduleTray::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<QString> id = blockIdOf(event->mimeData());
    if (id && _board.takesBackToTray(*id)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ScheduleTray::dragLeaveEvent(QDragLeaveEvent*)
{
    _setTinted(false);
}

void ScheduleTray::dropEvent(QDropEvent* event)
{
    // A drop arrives in place of a leave event, so the tint has to be cleared here too.
    _setTinted(false);
    const std::optional<QString> id = blockIdOf(event->mimeData());
    if (id && _board.dropOnTray(*id))
        event->acceptProposedAction();
    else
        event->ignore();
}
