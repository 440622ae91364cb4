#include "features/dialogs/session_dialog.h"

#include "features/dialogs/action_bar.h"
#include "features/theme/app_theme.h"
#include "features/widgets/elided_label.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

SessionDialog::SessionDialog(QWidget* parent, int width, Outside outside) : QDialog(parent), _column(new QVBoxLayout)
{
    if (outside == Outside::closes) {
        // A popup closes itself on a click outside it; the click then goes
        // nowhere else, so it cannot also press what lies under it.
        setWindowFlags(Qt::Popup);
        setAttribute(Qt::WA_NoMouseReplay);
        _focusGrace.setSingleShot(true);
        _focusGrace.setInterval(focusGraceMs);
        connect(&_focusGrace, &QTimer::timeout, this, [this] {
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                reject();
        });
    }
    setFixedWidth(width);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(sideMargin, 22, sideMargin, 16);
    outer->setSpacing(0);
    _column->setSpacing(12);
    outer->addLayout(_column);
}

ElidedLabel* SessionDialog::addTitle(const QString& text)
{
    setWindowTitle(text);
    auto* title = new ElidedLabel(text, 2, this);
    title->setObjectName(QStringLiteral("title"));
    AppTheme::setTextStyle(title, TextStyle::titleLarge);
    _column->addWidget(title);
    return title;
}

ActionBar* SessionDialog::addActionBar()
{
    auto* bar = new ActionBar(this);
    _column->addWidget(bar);
    if (!_actions)
        _actions = bar;
    return bar;
}

QPushButton* SessionDialog::addAction(const QString& text, const QString& variant, const QString& objectName,
                                      ActionBar* bar)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("variant", variant);
    button->setAutoDefault(false);
    button->setDefault(false);
    if (!bar)
        bar = _actions ? _actions : addActionBar();
    bar->addButton(button);
    return button;
}

void SessionDialog::refit()
{
    // The width never changes; the height follows what the content shows
    // now, measured afresh: heights that depend on the width are cached.
    // (adjustSize would measure at the width the content asks for, which a
    // long text makes wider than the dialog, and come out too short.)
    layout()->invalidate();
    _fitHeight();
}

void SessionDialog::_fitHeight()
{
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
    if (height != this->height())
        resize(width(), height);
}

bool SessionDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // Content that grew or shrank while the dialog is open (a field gaining
    // a line, a button a longer label) gets its room at once.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        _fitHeight();
    return handled;
}

void SessionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fields know their height only once the theme has polished them.
    refit();
}

void SessionDialog::closeEvent(QCloseEvent* event)
{
    // Qt closes every popup the moment the program loses the focus. On X11 a
    // click outside reaches the popup itself, which holds the pointer, and
    // closes it there; a lost focus is mostly the focus passing through: a
    // window of ours remade as the card grows into the full window drops it
    // for an instant on a busy machine, and the dialog just opened there
    // would flash and go. It goes only if the focus stays away.
    const bool focusLost = windowType() == Qt::Popup &&
                           QGuiApplication::applicationState() != Qt::ApplicationActive &&
                           QGuiApplication::platformName() == QLatin1String("xcb");
    if (focusLost && isVisible()) {
        event->ignore();
        if (!_focusGrace.isActive())
            _focusGrace.start();
        return;
    }
    QDialog::closeEvent(event);
}
