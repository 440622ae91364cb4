#include "features/done/done_line.h"

#include "features/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace done_screen {

namespace {

// The least room a value keeps beside its label, in average characters.
constexpr int narrowestValue = 8;

// Lays `text` out in lines of `width`; answers the height it takes.
qreal layOut(QTextLayout& layout, qreal width)
{
    // AlignAbsolute keeps the value at the right edge for right-to-left text too, where a plain
    // AlignRight would be mirrored.
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layout.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up. Each line is placed at the
    // height reached so far, so the final sum is the whole height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

WrappingValue::WrappingValue(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the layout would not ask heightForWidth, and wrapped lines would get no
    // extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingValue::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    // A new text can change the size as well as the look, so the layout is told before the repaint
    // is requested.
    updateGeometry();
    update();
}

int WrappingValue::heightForWidth(int width) const
{
    QTextLayout layout(_text, font());
    // Never lower than one line of the font, also for an empty text.
    return std::max(int(std::ceil(layOut(layout, width))), fontMetrics().height());
}

QSize WrappingValue::sizeHint() const
{
    // The spare pixel keeps rounding from wrapping a text that should fit on one line.
    const int natural = int(std::ceil(fontMetrics().horizontalAdvance(_text))) + 1;
    return {natural, heightForWidth(natural)};
}

QSize WrappingValue::minimumSizeHint() const
{
    // With characters averaging 7 pixels a long value can shrink to 56, while one only 30 wide
    // asks for no more than it needs.
    const int width = std::min(sizeHint().width(), narrowestValue * fontMetrics().averageCharWidth());
    return {width, fontMetrics().height()};
}

void WrappingValue::paintEvent(QPaintEvent*)
{
    QTextLayout layout(_text, font());
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0, 0));
}

Line::Line(const QString& name, const QString& label, QWidget* parent)
    : QWidget(parent), _label(new QLabel(label, this)), _value(new WrappingValue(this))
{
    setObjectName(name);
    _label->setObjectName(name + QStringLiteral("Label"));
    _label->setAccessibleName(label);
    AppTheme::setTextStyle(_label, TextStyle::bodyMedium);
    // The label takes the spare width, which pushes the value to the right edge. Both start at the
    // top, so the label stays level with the first line of a wrapped value.
    _label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    _value->setObjectName(name + QStringLiteral("Value"));
    AppTheme::setTextStyle(_value, TextStyle::labelLarge);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(_label, 1);
    row->addWidget(_value, 0);
}

} // namespace done_screen
