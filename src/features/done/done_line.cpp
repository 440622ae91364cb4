#include "features/done/done_line.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace done_screen {

Line::Line(const QString& name, const QString& label, QWidget* parent)
    : QWidget(parent), _label(new QLabel(label, this)), _valueLabel(new QLabel(this))
{
    setObjectName(name);
    _label->setObjectName(name + QStringLiteral("Label"));
    _label->setAccessibleName(label);
    AppTheme::setTextStyle(_label, TextStyle::bodyMedium);
    _label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    _valueLabel->setObjectName(name + QStringLiteral("Value"));
    AppTheme::setTextStyle(_valueLabel, TextStyle::labelLarge);
    // As rich text the value may break inside a word, so one long word cannot
    // push the row wider than the screen.
    _valueLabel->setTextFormat(Qt::RichText);
    _valueLabel->setWordWrap(true);
    // Absolute: a right-to-left subject stays on the right like every other value.
    _valueLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    _valueLabel->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(_label, 1);
    row->addWidget(_valueLabel, 0);
}

void Line::setValue(const QString& value)
{
    if (value == _value)
        return;
    _value = value;
    _valueLabel->setText(value.toHtmlEscaped());
    _valueLabel->setAccessibleName(value);
}

} // namespace done_screen
