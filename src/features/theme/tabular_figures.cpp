#include "features/theme/tabular_figures.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QWidget>

bool digitsLineUp(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return false;
    }
    return true;
}

QFont withTabularFigures(QFont font)
{
    if (digitsLineUp(font))
        return font;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({fixed.family()});
    font.setStyleHint(QFont::Monospace);
    return font;
}

void useTabularFigures(QWidget* widget)
{
    const QFont tabular = withTabularFigures(widget->font());
    if (tabular != widget->font())
        widget->setFont(tabular);
}
