#include "features/companion/anchor.h"

#include "data/journal.h"
#include "features/companion/companion_colors.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/thin_bar.h"

#include <QVBoxLayout>

#include <algorithm>

namespace cc = companion_colors;

Anchor::Anchor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("anchor"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    _bar = new ThinBar(3, cc::color(cc::track), cc::color(cc::faint), this);
    _bar->setObjectName(QStringLiteral("anchorBar"));
    column->addWidget(_bar);
    _text = new ElidedLabel(QString(), 1, this);
    _text->setObjectName(QStringLiteral("anchorText"));
    _text->setAlignment(Qt::AlignCenter);
    QFont font = _text->font();
    font.setPixelSize(9);
    _text->setFont(font);
    QPalette palette = _text->palette();
    palette.setColor(QPalette::WindowText, cc::color(cc::faint));
    _text->setPalette(palette);
    column->addWidget(_text);
}

void Anchor::showDay(int todayMinutes, int anchorMinutes)
{
    _bar->setValue(anchorMinutes > 0 ? double(todayMinutes) / double(anchorMinutes) : 1.0);
    const bool met = todayMinutes >= anchorMinutes;
    if (met != _met || _text->text().isEmpty()) {
        _met = met;
        const QColor color = cc::color(met ? cc::amber : cc::faint);
        _bar->setColors(cc::color(cc::track), color);
        QPalette palette = _text->palette();
        palette.setColor(QPalette::WindowText, color);
        _text->setPalette(palette);
    }
    _text->showText(met ? QStringLiteral("anchor met · ") + hoursText(todayMinutes) + QStringLiteral(" today")
                        : hoursText(todayMinutes) + QStringLiteral(" of ") + hoursText(anchorMinutes) +
                              QStringLiteral(" today"));
}

QString Anchor::text() const
{
    return _text->text();
}
