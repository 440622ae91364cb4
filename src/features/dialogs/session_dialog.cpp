#include "features/dialogs/session_dialog.h"

#include "core/theme/app_theme.h"
#include "features/dialogs/action_bar.h"
#include "features/widgets/elided_label.h"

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
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
    resize(width(), height);
}

void SessionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fields know their height only once the theme has polished them.
    refit();
}
