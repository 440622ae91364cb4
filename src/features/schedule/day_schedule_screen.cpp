#include "features/schedule/day_schedule_screen.h"

#include "data/journal.h"
#include "data/settings.h"
#include "features/app_values.h"
#include "features/schedule/block_composer.h"
#include "features/schedule/placed_card.h"
#include "features/schedule/schedule_board.h"
#include "features/schedule/schedule_footer.h"
#include "features/schedule/schedule_icons.h"
#include "features/schedule/schedule_timeline.h"
#include "features/schedule/schedule_tray.h"
#include "features/schedule/start_block_dialog.h"
#include "features/schedule/timeline_geometry.h"
#include "features/schedule/tray_chip.h"
#include "features/screen_services.h"
#include "features/theme/app_theme.h"
#include "features/widgets/reading_order.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

DayScheduleScreen::DayScheduleScreen(const ScreenContext& context, QWidget* parent,
                                     std::chrono::milliseconds refreshPeriod)
    : QWidget(parent), _context(context),
      _board(new ScheduleBoard(context.services.settings(), context.services.clock(), this))
{
    setObjectName(QStringLiteral("dayScheduleScreen"));
    setAccessibleName(QStringLiteral("Today’s schedule"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    _buildHeader(column);
    _buildPlanning(column);
    _buildTimeline(column);
    _footer = new ScheduleFooter(this);
    column->addWidget(_footer);
    _connectParts();
    _startRefresh(refreshPeriod);
    _redraw();
}

void DayScheduleScreen::_buildHeader(QVBoxLayout* column)
{
    const ThemeColors& colors = AppTheme::current().colors();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 16, 0);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setIcon(scheduleIcon(ScheduleIcon::back, colors.text, 22));
    back->setIconSize(QSize(22, 22));
    back->setProperty("variant", QStringLiteral("icon"));
    header->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Today’s schedule"), this);
    title->setObjectName(QStringLiteral("scheduleTitle"));
    title->setAccessibleName(title->text());
    AppTheme::setTextStyle(title, TextStyle::titleLarge);
    header->addWidget(title, 1);
    _hours = new QLabel(this);
    _hours->setObjectName(QStringLiteral("plannedHours"));
    AppTheme::setTextStyle(_hours, TextStyle::bodySmall);
    header->addWidget(_hours);
    column->addLayout(header);
    connect(back, &QToolButton::clicked, this, [this] { _context.values.setStartMode(std::nullopt); });
}

void DayScheduleScreen::_buildPlanning(QVBoxLayout* column)
{
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(10);
    _composer = new BlockComposer(_context.services.settings().lastMinutes(), this);
    body->addWidget(_composer);
    _tray = new ScheduleTray(*_board, this);
    body->addWidget(_tray);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("scheduleDivider"));
    divider->setFixedHeight(1);
    divider->setProperty("surface", QStringLiteral("divider"));
    body->addWidget(divider);
    column->addLayout(body);
}

void DayScheduleScreen::_buildTimeline(QVBoxLayout* column)
{
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("timelineScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards take the keyboard and scroll into view themselves.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _timeline = new ScheduleTimeline(*_board);
    _scroll->setWidget(_timeline);
    _scroll->viewport()->setAutoFillBackground(false);
    _timeline->setAutoFillBackground(false);
    auto* timelineRow = new QHBoxLayout;
    timelineRow->setContentsMargins(16, 0, 16, 0);
    timelineRow->addWidget(_scroll);
    column->addLayout(timelineRow, 1);
}

void DayScheduleScreen::_connectParts()
{
    connect(_composer, &BlockComposer::addRequested, this,
            [this](const QString& text, int minutes) { _board->add(text, minutes); });
    connect(_timeline, &ScheduleTimeline::cardTapped, this, &DayScheduleScreen::_confirmStart);
    // A drag near the top or bottom edge brings the neighbouring slots into view.
    connect(_timeline, &ScheduleTimeline::dragMovedTo, this,
            [this](const QPoint& at) { _scroll->ensureVisible(at.x(), at.y(), 0, int(timeline::slotHeight)); });
    connect(_footer, &ScheduleFooter::startRequested, this, &DayScheduleScreen::_start);
    connect(_board, &ScheduleBoard::planChanged, this, &DayScheduleScreen::_redraw);
    const auto follow = [this](const QString& blockId) { _followed = blockId; };
    connect(_tray, &ScheduleTray::blockActed, this, follow);
    connect(_timeline, &ScheduleTimeline::blockActed, this, follow);
}

void DayScheduleScreen::_startRefresh(std::chrono::milliseconds period)
{
    _refresh.setParent(this);
    _refresh.setObjectName(QStringLiteral("scheduleRefresh"));
    _refresh.setInterval(period);
    connect(&_refresh, &QTimer::timeout, _board, &ScheduleBoard::refresh);
    _refresh.start();
}

DayScheduleScreen::~DayScheduleScreen()
{
    _refresh.stop();
}

void DayScheduleScreen::_redraw()
{
    const int planned = _board->plan().plannedMinutes();
    const int anchor = _board->anchorMinutes();
    const QString hours =
        hoursText(planned) + QStringLiteral(" planned · ") + hoursText(anchor) + QStringLiteral(" minimum");
    _hours->setText(hours);
    _hours->setAccessibleName(hours);
    // Reaching the minimum is enough: 240 planned against 240 is already primary, 210 is
    // secondary.
    const QString tone = planned >= anchor ? QStringLiteral("primary") : QStringLiteral("secondary");
    // A style sheet does not notice a changed property by itself, so the label is polished again,
    // but only when the tone differs.
    if (_hours->property("tone").toString() != tone) {
        _hours->setProperty("tone", tone);
        _hours->style()->unpolish(_hours);
        _hours->style()->polish(_hours);
    }
    _footer->offer(_board->next());
    orderTabsAsRead(this);
    // Emptied before it is used, so one action moves the focus once and later timer redraws leave
    // it alone.
    if (_followed)
        _follow(*std::exchange(_followed, std::nullopt));
}

void DayScheduleScreen::_follow(const QString& blockId)
{
    if (TrayChip* chip = _tray->chip(blockId)) {
        chip->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (PlacedCard* card = _timeline->card(blockId)) {
        card->setFocus(Qt::OtherFocusReason);
        // The timeline has already given the card its new place, so the scrolling lands on the
        // right slot.
        _scroll->ensureWidgetVisible(card);
        return;
    }
    // The block left the plan: the keyboard stays in the tray, or goes back to writing.
    const QList<TrayChip*> chips = _tray->chips();
    if (!chips.isEmpty())
        chips.first()->setFocus(Qt::OtherFocusReason);
    else
        _composer->setFocus(Qt::OtherFocusReason);
}

void DayScheduleScreen::_confirmStart(const PlanBlock& block)
{
    auto* dialog = new StartBlockDialog(block, this);
    // The tap has already set the block to follow, so unplacing it leads to a redraw that looks
    // for its tray chip first.
    connect(dialog, &StartBlockDialog::unplaceChosen, _board, &ScheduleBoard::unschedule);
    // A dialog closed without a change leaves the keyboard where it was.
    connect(dialog, &QDialog::finished, this, [this] { _followed.reset(); });
    // The dialog belongs to the screen, so it cannot answer once the screen is gone.
    connect(dialog, &StartBlockDialog::startChosen, this, [this](const PlanBlock& chosen) {
        if (isVisible())
            _start(chosen);
    });
    // Returns at once; the answer comes later through the signals above, which is why the dialog
    // lives on the heap under the screen.
    dialog->open();
}

void DayScheduleScreen::_start(const PlanBlock& block)
{
    // Stored before the mode, so whatever reacts to the start mode finds the block already set.
    _context.values.setPickedBlock(block);
    _context.values.setStartMode(StartMode::oneTask);
}
