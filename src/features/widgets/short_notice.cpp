#include "features/widgets/short_notice.h"

#include "features/theme/app_theme.h"

#include <QEvent>

#include <algorithm>

namespace {
constexpr int edgeMargin = 12;
constexpr int gap = 6;
constexpr int widest = 360;

// The part of `widget` that is not scrolled or cut away by what holds it, in
// the coordinates of its window.
QRect seenInWindow(const QWidget* widget)
{
    QRect seen = widget->rect();
    for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget()) {
        seen.translate(at->pos());
        seen &= at->parentWidget()->rect();
    }
    return seen;
}
} // namespace

ShortNotice::ShortNotice(QWidget* host, int showMs) : QLabel(host), _host(host)
{
    setObjectName(QStringLiteral("shortNotice"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(12);
    setProperty("notice", true);
    AppTheme::setTextStyle(this, TextStyle::bodyMedium);
    hide();
    _hide.setSingleShot(true);
    _hide.setInterval(showMs);
    connect(&_hide, &QTimer::timeout, this, &QWidget::hide);
    host->installEventFilter(this);
    // Shown beside a control it lies over the control's window; it goes
    // with the host all the same.
    connect(host, &QObject::destroyed, this, &QObject::deleteLater);
}

void ShortNotice::showMessage(const QString& text)
{
    _near.clear();
    if (parentWidget() != _host)
        setParent(_host);
    _show(text);
}

void ShortNotice::showNear(const QString& text, QWidget* control)
{
    _near = control;
    QWidget* window = control->window();
    if (parentWidget() != window) {
        setParent(window);
        window->installEventFilter(this);
    }
    _show(text);
}

void ShortNotice::_show(const QString& text)
{
    setText(text);
    setAccessibleName(text);
    ensurePolished();
    _place();
    show();
    raise();
    if (_hide.interval() > 0)
        _hide.start();
}

bool ShortNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        _place();
    return QLabel::eventFilter(watched, event);
}

void ShortNotice::_place()
{
    if (_near) {
        _placeNear(_near);
        return;
    }
    const QWidget* host = parentWidget();
    const QRect seen = seenInWindow(host).translated(-host->mapTo(host->window(), QPoint(0, 0)));
    const int width = seen.width() - 2 * edgeMargin;
    const int height = heightForWidth(width);
    setGeometry(seen.left() + edgeMargin, seen.bottom() + 1 - height - edgeMargin, width, height);
}

int ShortNotice::_oneLineWidth()
{
    // A wrapping label asks for a narrow, tall box; a short message reads
    // best on one line.
    setWordWrap(false);
    const int width = sizeHint().width();
    setWordWrap(true);
    return width;
}

void ShortNotice::_placeNear(const QWidget* control)
{
    const QRect window = parentWidget()->rect().adjusted(edgeMargin, edgeMargin, -edgeMargin, -edgeMargin);
    QRect seen = seenInWindow(control);
    // A control scrolled out of sight: the notice goes where the view ends.
    if (seen.isEmpty())
        seen = QRect(window.left(), window.bottom(), window.width(), 0);
    const int width = std::min({_oneLineWidth(), widest, window.width()});
    const int height = heightForWidth(width);
    const int below = seen.bottom() + 1 + gap;
    const int top = below + height <= window.bottom() + 1 ? below : seen.top() - gap - height;
    const int left = seen.center().x() - width / 2;
    setGeometry(std::clamp(left, window.left(), window.right() + 1 - width),
                std::clamp(top, window.top(), window.bottom() + 1 - height), width, height);
}
