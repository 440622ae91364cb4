#include "features/session/pass_bar.h"

#include "features/theme/app_theme.h"
#include "features/widgets/clock_text.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/thin_bar.h"

#include <QVBoxLayout>

PassBar::PassBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("passBar"));
    const ThemeColors& colors = AppTheme::current().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _text = new ElidedLabel(QString(), 1, this);
    _text->setObjectName(QStringLiteral("passText"));
    _text->setAlignment(Qt::AlignCenter);
    _text->setProperty("tone", QStringLiteral("amber"));
    AppTheme::setTextStyle(_text, TextStyle::bodySmall);
    column->addWidget(_text);
    _bar = new ThinBar(3, AppTheme::faded(colors.amber, 0.2), colors.amber, this);
    _bar->setObjectName(QStringLiteral("passShare"));
    column->addWidget(_bar);
}

void PassBar::showPass(const std::optional<RunningPass>& pass)
{
    // Without a pass the widget is only hidden; text() and share() keep returning the last pass's
    // values.
    setVisible(pass.has_value());
    if (!pass)
        return;
    // The cast cuts off fractions, so 59.9 seconds count as 59.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(pass->left);
    _text->showText(pass->label + QStringLiteral(" — ") + clockText(left) + QStringLiteral(" left on the unlock"));
    _bar->setValue(pass->share);
}

QString PassBar::text() const
{
    return _text->text();
}

double PassBar::share() const
{
    return _bar->value();
}
