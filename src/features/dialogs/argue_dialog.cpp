/*
 * Builds the question, a reason field and two buttons, and stores an answer once the reason passes
 * reasonIsGoodEnough(). That same test drives the button while typing and is repeated on the
 * click. "It isn't" rejects and leaves _answer empty, which is how a caller tells the two outcomes
 * apart.
 */
#include "features/dialogs/argue_dialog.h"

#include "features/widgets/reason_field.h"
#include "services/workspace/distractions.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ArgueDialog::ArgueDialog(const QString& itemTitle, QWidget* parent)
    : SessionDialog(parent, 340, Outside::closes), _field(new ReasonField(wordsWanted, this))
{
    setObjectName(QStringLiteral("argueDialog"));
    addTitle(QStringLiteral("Why is ") + itemTitle + QStringLiteral(" the work?"));
    _field->setObjectName(QStringLiteral("reason"));
    _field->setLines(1, 2);
    column()->addWidget(_field);

    auto* isnt = addAction(QStringLiteral("It isn't"), QStringLiteral("text"), QStringLiteral("itIsnt"));
    _add = addAction(QStringLiteral("Add it"), QStringLiteral("filled"), QStringLiteral("addIt"));
    _add->setEnabled(false);
    connect(_field, &ReasonField::textChanged, this,
            [this] { _add->setEnabled(reasonIsGoodEnough(_field->trimmedText())); });
    connect(isnt, &QPushButton::clicked, this, &QDialog::reject);
    connect(_add, &QPushButton::clicked, this, [this] {
        const QString reason = _field->trimmedText();
        if (!reasonIsGoodEnough(reason))
            return;
        // Must be stored before accept(), because the finished signal that follows is where
        // openAnswering() reads answer().
        _answer = reason;
        accept();
    });
    _field->editor()->setFocus();
}
