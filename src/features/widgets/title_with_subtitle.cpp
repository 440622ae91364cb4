/*
 * Stacks two labels without outer margins, so the texts line up with the edges of the space the
 * widget is given. Both texts are set at construction; the labels belong to this widget and are
 * deleted with it.
 */
#include "features/widgets/title_with_subtitle.h"

#include <QLabel>
#include <QVBoxLayout>

TitleWithSubtitle::TitleWithSubtitle(const QString& title, const QString& subtitle, TextStyle titleStyle,
                                     QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* titleLabel = new QLabel(title, this);
    AppTheme::setTextStyle(titleLabel, titleStyle);
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setProperty("tone", "secondary");
    subtitleLabel->setWordWrap(true);
    AppTheme::setTextStyle(subtitleLabel, TextStyle::bodySmall);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
}
