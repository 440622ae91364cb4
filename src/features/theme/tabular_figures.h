#pragma once

#include <QFont>

// True when every digit of the font takes the same width, so a number that
// counts down or sits under another keeps its place.
bool digitsLineUp(const QFont& font);

// The font with digits of one width. Qt 6.4 cannot ask a font for its tabular
// figures, so a font whose own digits differ in width gives way to the
// system's fixed-width font, whose digits always line up.
QFont withTabularFigures(QFont font);

// Sets a widget's font through withTabularFigures.
class QWidget;
void useTabularFigures(QWidget* widget);
