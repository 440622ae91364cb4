#include "features/dialogs/pause_reason_dialog.h"

#include "features/theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PauseReasonDialog::PauseReasonDialog(QWidget* parent)
    : SessionDialog(parent, 340, Outside::closes), _field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("pauseReasonDialog"));
    addTitle(QStringLiteral("Pause timer"));

    auto* label = new QLabel(QStringLiteral("Reason for pausing"), this);
    label->setObjectName(QStringLiteral("reasonLabel"));
    label->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(label, TextStyle::bodySmall);
    label->setBuddy(_field);
    _field->setObjectName(QStringLiteral("pauseReason"));
    _field->setAccessibleName(label->text());
    // The limit counts the text before trimming, so spaces at the ends use up some of the 200
    // characters.
    _field->setMaxLength(longestReason);
    column()->addWidget(label);
    column()->addWidget(_field);

    auto* cancel = addAction(QStringLiteral("Cancel"), QStringLiteral("text"), QStringLiteral("cancel"));
    _pauseButton = addAction(QStringLiteral("Pause"), QStringLiteral("text"), QStringLiteral("pause"));
    _pauseButton->setEnabled(false);

    // Trimming makes a reason of spaces alone count as blank, the same rule _pause() applies.
    connect(_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { _pauseButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(_field, &QLineEdit::returnPressed, this, &PauseReasonDialog::_pause);
    connect(_pauseButton, &QPushButton::clicked, this, &PauseReasonDialog::_pause);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _field->setFocus();
}

// Enter in the field can get here while the button is disabled, so the blank check cannot be left
// to the button. On a blank reason the dialog stays open and _answer stays unset.
void PauseReasonDialog::_pause()
{
    const QString reason = _field->text().trimmed();
    if (reason.isEmpty())
        return;
    _answer = reason;
    accept();
}
