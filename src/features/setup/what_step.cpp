#include "features/setup/what_step.h"

#include "features/theme/app_theme.h"
#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/setup/camera_card.h"
#include "features/setup/duration_dial.h"
#include "features/setup/note_label.h"
#include "features/setup/privacy_note.h"
#include "features/setup/quiet_card.h"
#include "features/setup/theme_choice.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/one_line_field.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int chipMinutes[] = {25, 50, 90, 120};

// A caption above a one-line field, with its hint inside and a note under it.
QLineEdit* addField(QVBoxLayout* column, const QString& caption, const QString& hint, const QString& note,
                    const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    AppTheme::setTextStyle(label, TextStyle::labelLarge);
    auto* field = new OneLineField(parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    field->setAccessibleName(caption);
    field->setAccessibleDescription(note);
    label->setBuddy(field);
    column->addSpacing(8);
    column->addWidget(label);
    column->addWidget(field);
    column->addWidget(noteLabel(note, parent));
    return field;
}

} // namespace

WhatStep::WhatStep(int minutes, const Clock& clock, Settings& settings, ExtensionLink& link, NotificationQuiet& quiet,
                   const QUrl& addonGuide, const AddonCard::Outside& addon, const WebcamReadiness& webcam,
                   ThemeFollower& theme, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("whatStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    _buildDuration(column, minutes, clock);
    _buildChips(column);
    _buildFields(column, settings);
    _buildPrivacyNote(column, clock);
    _buildExtras(column, settings, link, quiet, addonGuide, addon, webcam, theme);
}

void WhatStep::_buildDuration(QVBoxLayout* column, int minutes, const Clock& clock)
{
    _minutesLabel = new QLabel(this);
    _minutesLabel->setObjectName(QStringLiteral("minutesLabel"));
    _minutesLabel->setAlignment(Qt::AlignCenter);
    QFont big = AppTheme::font(TextStyle::displayLarge);
    big.setWeight(QFont::Light);
    _minutesLabel->setFont(big);
    column->addWidget(_minutesLabel);

    _dial = new DurationDial(minutes, [this](int picked) { emit minutesPicked(picked); }, this);
    _dial->setClock(clock);
    column->addWidget(_dial);
}

void WhatStep::_buildChips(QVBoxLayout* column)
{
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addStretch(1);
    for (int minutes : chipMinutes) {
        auto* chip = new QPushButton(QString::number(minutes), this);
        chip->setObjectName(QStringLiteral("chip%1").arg(minutes));
        chip->setAccessibleName(QStringLiteral("%1 minutes").arg(minutes));
        chip->setProperty("variant", "chip");
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, minutes] { emit minutesPicked(minutes); });
        chips->addWidget(chip);
        _chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
}

void WhatStep::_buildFields(QVBoxLayout* column, Settings& settings)
{
    _what = addField(column, QStringLiteral("What do you want to study?"),
                     QStringLiteral("e.g. Kestova graphs L-10, DBMS unit 3"),
                     QStringLiteral("This is what the lock judges against — anything you open later has to earn its "
                                    "place against it."),
                     "whatField", this);
    _finish = addField(column, QStringLiteral("It’s finished when…"),
                       QStringLiteral("e.g. graph problems 1–5 solved and submitted"),
                       QStringLiteral("One line. You tick it off at the end."), "finishField", this);
    _finish->setMaxLength(finishLineLimit);
    QAction* flag = _finish->addAction(lineIcon(LineIcon::flag, AppTheme::current().colors().secondaryText),
                                       QLineEdit::LeadingPosition);
    // The flag shows as a button; a screen reader names it for what it marks.
    flag->setText(QStringLiteral("Finish line"));
    _why = addField(column, QStringLiteral("Why does this matter?"),
                    QStringLiteral("e.g. placements in 4 months, graphs are my weakest topic"),
                    QStringLiteral("Read back to you if you try to quit halfway."), "whyField", this);
    _why->setText(settings.lastWhy());

    connect(_what, &QLineEdit::textChanged, this, &WhatStep::whatChanged);
    connect(_what, &QLineEdit::returnPressed, _finish, [this] { _finish->setFocus(); });
    connect(_finish, &QLineEdit::returnPressed, _why, [this] { _why->setFocus(); });
    connect(_why, &QLineEdit::returnPressed, this, &WhatStep::whyEntered);
}

void WhatStep::_buildPrivacyNote(QVBoxLayout* column, const Clock& clock)
{
    column->addSpacing(10);
    auto* privacy = new PrivacyNote(this);
    privacy->figure()->setClock(clock);
    column->addWidget(privacy);
}

void WhatStep::_buildExtras(QVBoxLayout* column, Settings& settings, ExtensionLink& link, NotificationQuiet& quiet,
                            const QUrl& addonGuide, const AddonCard::Outside& addon, const WebcamReadiness& webcam,
                            ThemeFollower& theme)
{
    _extrasButton = new QPushButton(QStringLiteral("Webcam and browser add-on"), this);
    _extrasButton->setObjectName(QStringLiteral("extrasButton"));
    _extrasButton->setAccessibleName(_extrasButton->text());
    _extrasButton->setProperty("variant", "text");
    _extrasButton->setLayoutDirection(Qt::RightToLeft);
    connect(_extrasButton, &QPushButton::clicked, this, &WhatStep::_toggleExtras);
    column->addWidget(_extrasButton, 0, Qt::AlignHCenter);

    _extras = new QWidget(this);
    _extras->setObjectName(QStringLiteral("extras"));
    auto* extras = new QVBoxLayout(_extras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(12);
    extras->addWidget(new CameraCard(settings, webcam, _extras));
    extras->addWidget(new QuietCard(settings, quiet, _extras));
    extras->addWidget(new AddonCard(link, addonGuide, addon, _extras));
    extras->addWidget(new ThemeChoice(theme, _extras));
    column->addWidget(_extras);
}

QString WhatStep::what() const
{
    return _what->text();
}

QString WhatStep::finishLine() const
{
    return _finish->text();
}

QString WhatStep::why() const
{
    return _why->text();
}

void WhatStep::setWhat(const QString& text)
{
    _what->setText(text);
}

void WhatStep::focusWhat()
{
    _what->setFocus();
}

void WhatStep::showMinutes(int minutes)
{
    _minutesLabel->setText(QString::number(minutes) + QStringLiteral(" min"));
    _minutesLabel->setAccessibleName(_minutesLabel->text());
    _dial->setDialValue(minutes);
    for (QPushButton* chip : std::as_const(_chips))
        chip->setChecked(chip->text().toInt() == minutes);
}

void WhatStep::foldExtras()
{
    _extras->hide();
    _extrasButton->setIcon(lineIcon(LineIcon::expandMore, AppTheme::current().colors().primary));
}

void WhatStep::_toggleExtras()
{
    const bool open = _extras->isHidden();
    _extras->setVisible(open);
    _extrasButton->setIcon(
        lineIcon(open ? LineIcon::expandLess : LineIcon::expandMore, AppTheme::current().colors().primary));
}
