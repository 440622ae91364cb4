#include "features/start/feedback_link.h"

#include "features/theme/app_theme.h"

#include <QPainter>

namespace {
constexpr int underlineGap = 2;
}

FeedbackLink::FeedbackLink(QUrl form, OpenLink open, QWidget* parent)
    : QAbstractButton(parent), _form(std::move(form)), _open(std::move(open))
{
    setText(QStringLiteral("Feedback, questions, or suggestions"));
    setObjectName(QStringLiteral("feedbackLink"));
    setAccessibleName(text());
    setFont(AppTheme::font(TextStyle::bodySmall));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { _open(_form); });
}

QSize FeedbackLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The extra 2 of width is one pixel on each side, matching the text's start at x = 1 in
    // paintEvent.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + underlineGap + 2};
}

void FeedbackLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = AppTheme::current().colors().text;
    const QFontMetrics metrics(font());
    painter.setPen(color);
    painter.drawText(QPointF(1, metrics.ascent()), text());
    // The half puts the one-pixel line on the centre of a pixel row instead of across two rows.
    const qreal lineY = metrics.ascent() + underlineGap + 0.5;
    painter.setPen(QPen(AppTheme::faded(color, 0.3), 1));
    painter.drawLine(QPointF(1, lineY), QPointF(1 + metrics.horizontalAdvance(text()), lineY));
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::current().colors().primary, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
