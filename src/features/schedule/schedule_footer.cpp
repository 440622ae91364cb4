#include "features/schedule/schedule_footer.h"

#include "features/schedule/schedule_icons.h"
#include "features/theme/app_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Room for the icon and the button's own padding beside the label.
constexpr int labelAllowance = 72;
}

ScheduleFooter::ScheduleFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scheduleFooter"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    _button = new QPushButton(this);
    _button->setObjectName(QStringLiteral("startNextButton"));
    _button->setIcon(scheduleIcon(ScheduleIcon::play, AppTheme::current().colors().onPrimary, 18));
    _button->setMinimumHeight(44);
    // The label is cut to the width the footer gets, never the other way round.
    _button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, [this] {
        // Nothing is sent without a block; the button is disabled then as well.
        if (_next)
            emit startRequested(*_next);
    });
    // Puts the button in its empty, disabled state from the start.
    offer(std::nullopt);
}

void ScheduleFooter::offer(const std::optional<PlanBlock>& next)
{
    _next = next;
    _button->setEnabled(next.has_value());
    _updateLabel();
}

void ScheduleFooter::_updateLabel()
{
    const QString full = _next ? QStringLiteral("Start ") + _next->title + QStringLiteral(" · ") +
                                     QString::number(_next->minutes) + QStringLiteral(" min")
                               : QStringLiteral("Add a task to start");
    // The screen reader and the tooltip get the whole text, since the visible one may be cut.
    _button->setAccessibleName(full);
    _button->setToolTip(_next ? full : QString());
    // A footer 300 wide leaves 300 - 72 = 228 for the text; below 112 the floor of 40 takes over.
    const int room = std::max(40, width() - labelAllowance);
    _button->setText(_button->fontMetrics().elidedText(full, Qt::ElideRight, room));
}

void ScheduleFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _updateLabel();
}

void ScheduleFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), AppTheme::current().colors().outline);
}
