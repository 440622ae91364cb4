/*
 * Breaks plain text into at most a set number of lines and paints them itself. _fit does all the
 * line breaking: painting, height, the cut test and the shown text each call it afresh and nothing
 * is cached, so they agree for equal widths. Whether text is cut depends on both text and width,
 * so the tooltip is worked out again after a text change and after a resize.
 */
#include "features/widgets/elided_label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), _maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTextFormat(Qt::PlainText);
    _updateTooltip();
}

void ElidedLabel::setText(const QString& text)
{
    // An unchanged text returns early and causes no new layout pass.
    if (text == this->text())
        return;
    QLabel::setText(text);
    updateGeometry();
    _updateTooltip();
}

ElidedLabel::Fitted ElidedLabel::_fit(int width) const
{
    Fitted fitted;
    // Line breaks typed by a user count as spaces: the lines are ours to choose.
    const QString whole = text().simplified();
    // Empty text or a width of zero or less gives no lines and counts as not cut.
    if (whole.isEmpty() || width <= 0)
        return fitted;
    const QFontMetrics metrics(font());
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(whole.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int row = 0; row < _maxLines; ++row) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        // The last allowed row takes everything from its start to the end of the text, not just
        // what the layout put there, so the ellipsis stands for all that is left. With two rows,
        // row 0 wraps normally and row 1 is elided.
        if (row == _maxLines - 1) {
            const QString rest = whole.mid(start);
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            fitted.cut = elided != rest;
            fitted.lines << elided;
            break;
        }
        // A wrapped line can include the space it broke at, which would shift right-aligned or
        // centred text.
        fitted.lines << whole.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    return fitted;
}

QString ElidedLabel::shownText() const
{
    return _fit(contentsRect().width()).lines.join(u'\n');
}

bool ElidedLabel::isCut() const
{
    return _fit(contentsRect().width()).cut;
}

QSize ElidedLabel::sizeHint() const
{
    // Ask for the natural one-line width only up to a modest size; the layout
    // above decides the real width.
    const QFontMetrics metrics(font());
    // A text 100 pixels wide asks for 102; one of 500 asks for 240 and the height its wrapped
    // lines need there.
    const int natural = metrics.horizontalAdvance(text().simplified()) + 2;
    const int width = std::min(natural, 240);
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The zero width lets a layout squeeze the label as far as it must.
    return {0, QFontMetrics(font()).height() + contentsMargins().top() + contentsMargins().bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // An empty label still keeps the height of one line.
    const int lines = std::max<qsizetype>(1, _fit(inner).lines.size());
    return int(lines) * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    const Fitted fitted = _fit(area.width());
    const int used = int(fitted.lines.size()) * metrics.lineSpacing();
    int top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += std::max(0, (area.height() - used) / 2);
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& line : fitted.lines) {
        const QRect row(area.left(), top, area.width(), metrics.lineSpacing());
        // An alignment set on the label wins; without one, each line's own direction picks its
        // side.
        const Qt::Alignment side = horizontal ? horizontal : (line.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
        painter.drawText(row, int(side | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    _updateTooltip();
}

void ElidedLabel::_updateTooltip()
{
    // An empty tooltip removes the old one once the text fits again.
    setToolTip(isCut() ? text() : QString());
    setAccessibleName(text());
}
