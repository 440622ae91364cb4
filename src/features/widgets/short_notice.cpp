#include "features/widgets/short_notice.h"

#include "features/theme/app_theme.h"

#include <QEvent>

namespace {
constexpr int edgeMargin = 12;
}

ShortNotice::ShortNotice(QWidget* host, int showMs) : QLabel(host)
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
}

void ShortNotice::showMessage(const QString& text)
{
    setText(text);
    setAccessibleName(text);
    _place();
    show();
    raise();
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
    const QWidget* host = parentWidget();
    const int width = host->width() - 2 * edgeMargin;
    const int height = heightForWidth(width);
    setGeometry(edgeMargin, host->height() - height - edgeMargin, width, height);
}
