#include "features/session/session_stat.h"

#include "features/theme/app_theme.h"
#include "features/widgets/elided_label.h"

#include <QGridLayout>
#include <QLabel>

SessionStat::SessionStat(LineIcon icon, const QString& label, QWidget* parent) : QWidget(parent), _icon(icon)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    _iconLabel = new QLabel(this);
    _iconLabel->setObjectName(QStringLiteral("statIcon"));
    _iconLabel->setFixedSize(16, 16);
    _iconLabel->setPixmap(lineIconPixmap(icon, AppTheme::current().colors().secondaryText, 16));
    grid->addWidget(_iconLabel, 0, 0);
    auto* name = new QLabel(label, this);
    name->setObjectName(QStringLiteral("statLabel"));
    name->setAccessibleName(label);
    name->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(name, TextStyle::labelSmall);
    grid->addWidget(name, 0, 1);
    _value = new ElidedLabel(QString(), 1, this);
    _value->setObjectName(QStringLiteral("statValue"));
    AppTheme::setTextStyle(_value, TextStyle::titleSmall);
    _value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Spans both columns, so the value gets the whole width and not only the label's column.
    grid->addWidget(_value, 1, 0, 1, 2);
}

void SessionStat::setIcon(LineIcon icon)
{
    // The constructor draws the same icon it stores in _icon, so a first call with that icon
    // already returns here without drawing a pixmap.
    if (icon == _icon)
        return;
    _icon = icon;
    _iconLabel->setPixmap(lineIconPixmap(icon, AppTheme::current().colors().secondaryText, 16));
}

void SessionStat::setValue(const QString& value)
{
    _value->showText(value);
}

QString SessionStat::value() const
{
    return _value->text();
}
