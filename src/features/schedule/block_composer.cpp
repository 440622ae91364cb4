#include "features/schedule/block_composer.h"

#include "data/day_plan.h"
#include "features/schedule/schedule_icons.h"
#include "features/theme/app_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {
QString minutesText(int minutes)
{
    return QString::number(minutes) + QStringLiteral(" min");
}
}

// The length is clamped first, because the placeholder and the lookup in the list both read the
// clamped value.
BlockComposer::BlockComposer(int minutes, QWidget* parent)
    : QWidget(parent), _minutes(std::clamp(minutes, PlanBlock::minMinutes, PlanBlock::maxMinutes))
{
    setObjectName(QStringLiteral("composer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    _title = new QLineEdit(this);
    _title->setObjectName(QStringLiteral("composerTitle"));
    _title->setAccessibleName(QStringLiteral("New task"));
    setFocusProxy(_title);
    _title->setPlaceholderText(QStringLiteral("Add a task, e.g. DBMS unit 3"));
    row->addWidget(_title, 1);

    _minutesChoice = new QComboBox(this);
    _minutesChoice->setObjectName(QStringLiteral("composerMinutes"));
    _minutesChoice->setAccessibleName(QStringLiteral("Minutes"));
    for (int choice : minuteChoices)
        _minutesChoice->addItem(minutesText(choice), choice);
    // A length that is not on the list still shows, as the closed list's hint.
    _minutesChoice->setPlaceholderText(minutesText(_minutes));
    // A length that is not a choice gives index -1, which makes the box show its placeholder: 50
    // reads "50 min" that way, while 45 selects the third entry.
    _minutesChoice->setCurrentIndex(_minutesChoice->findData(_minutes));
    row->addWidget(_minutesChoice);

    _addButton = new QToolButton(this);
    _addButton->setObjectName(QStringLiteral("addBlockButton"));
    _addButton->setAccessibleName(QStringLiteral("Add to the tray"));
    _addButton->setToolTip(QStringLiteral("Add to the tray"));
    _addButton->setIcon(scheduleIcon(ScheduleIcon::add, AppTheme::current().colors().primary, 22));
    _addButton->setIconSize(QSize(22, 22));
    _addButton->setProperty("variant", QStringLiteral("icon"));
    row->addWidget(_addButton);

    connect(_title, &QLineEdit::textChanged, this, &BlockComposer::_updateAddButton);
    connect(_title, &QLineEdit::returnPressed, this, &BlockComposer::_add);
    connect(_addButton, &QToolButton::clicked, this, &BlockComposer::_add);
    // This signal comes only from a choice by the user, so an unlisted starting length holds until
    // one is picked.
    connect(_minutesChoice, &QComboBox::activated, this,
            [this](int index) { _minutes = _minutesChoice->itemData(index).toInt(); });
    _updateAddButton();
}

void BlockComposer::_updateAddButton()
{
    _addButton->setEnabled(!_title->text().trimmed().isEmpty());
}

// Enter gets here even while the button is disabled, so the title is checked again. Clearing it
// afterwards disables the button through the text signal; the minutes stay for the next task.
void BlockComposer::_add()
{
    const QString title = _title->text().trimmed();
    if (title.isEmpty())
        return;
    emit addRequested(title, _minutes);
    _title->clear();
}
