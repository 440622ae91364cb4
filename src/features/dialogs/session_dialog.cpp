#include "features/dialogs/session_dialog.h"

#include "core/theme/app_theme.h"
#include "features/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QPushButton>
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
    outer->setContentsMargins(24, 22, 24, 16);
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

QHBoxLayout* SessionDialog::actions()
{
    if (!_actions) {
        _actions = new QHBoxLayout;
        _actions->setSpacing(8);
        _actions->addStretch(1);
        _column->addSpacing(4);
        _column->addLayout(_actions);
    }
    return _actions;
}

QPushButton* SessionDialog::addAction(const QString& text, const QString& variant, const QString& objectName)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("variant", variant);
    button->setAutoDefault(false);
    button->setDefault(false);
    actions()->addWidget(button);
    return button;
}

void SessionDialog::refit()
{
    // The width never changes; the height follows what the content shows now.
    adjustSize();
}
