#include "features/companion/captioned_bar.h"

#include "features/companion/companion_colors.h"
#include "features/theme/tabular_figures.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/thin_bar.h"

#include <QVBoxLayout>

namespace cc = companion_colors;

CaptionedBar::CaptionedBar(int thickness, int textPixels, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    _bar = new ThinBar(thickness, cc::color(cc::track), cc::color(cc::faint), this);
    column->addWidget(_bar);
    _text = new ElidedLabel(QString(), 1, this);
    _text->setAlignment(Qt::AlignCenter);
    QFont font = _text->font();
    font.setPixelSize(textPixels);
    // Free time counts down under the bar.
    _text->setFont(withTabularFigures(font));
    column->addWidget(_text);
}

void CaptionedBar::showValue(double value, const QColor& fill, const QString& text, const QColor& textColor)
{
    _bar->setValue(value);
    // The track stays as the constructor set it; it is passed again because both colours are set
    // in one call.
    _bar->setColors(cc::color(cc::track), fill);
    _text->showText(text);
    // Setting a palette makes Qt send a change event to the label, so that is skipped while the
    // colour stays the same.
    if (_text->palette().color(QPalette::WindowText) != textColor) {
        QPalette palette = _text->palette();
        palette.setColor(QPalette::WindowText, textColor);
        _text->setPalette(palette);
    }
}

QString CaptionedBar::text() const
{
    return _text->text();
}
