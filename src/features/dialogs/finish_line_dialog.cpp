#include "features/dialogs/finish_line_dialog.h"

#include "features/widgets/elided_label.h"

#include <QPushButton>
#include <QVBoxLayout>

FinishLineDialog::FinishLineDialog(const QStringList& items, QWidget* parent)
    : SessionDialog(parent, 340, Outside::closes)
{
    setObjectName(QStringLiteral("finishLineDialog"));
    addTitle(QStringLiteral("Finished when"));

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    if (items.isEmpty()) {
        auto* none = new ElidedLabel(QStringLiteral("No finish line was set for this session."), 2, this);
        none->setObjectName(QStringLiteral("noFinishLine"));
        lines->addWidget(none);
    }
    for (int index = 0; index < items.size(); ++index) {
        auto* line = new ElidedLabel(QStringLiteral("• ") + items[index], 1, this);
        line->setObjectName(QStringLiteral("finishLine%1").arg(index));
        lines->addWidget(line);
    }
    column()->addLayout(lines);

    auto* close = addAction(QStringLiteral("Close"), QStringLiteral("text"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // A popup gives the keyboard to what it asks for, else leaves it behind it:
    // Close takes it, and Enter closes as Esc does.
    close->setDefault(true);
    close->setFocus();
}
