#include "features/widgets/byline.h"

#include "features/theme/app_theme.h"

Byline::Byline(QWidget* parent) : QLabel(QStringLiteral("Quorvel · made by Tamblin"), parent)
{
    setObjectName(QStringLiteral("byline"));
    setAccessibleName(text());
    setAlignment(Qt::AlignCenter);
    QFont font = AppTheme::font(TextStyle::bodySmall);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, AppTheme::faded(AppTheme::current().colors().text, 0.55));
    setPalette(palette);
}
