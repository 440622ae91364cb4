#include "features/setup/note_label.h"

#include "features/theme/app_theme.h"

#include <QLabel>

QLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("tone", "secondary");
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, TextStyle::bodySmall);
    return label;
}
