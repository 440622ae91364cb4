#include "features/setup/anchor_step.h"

#include "features/theme/app_theme.h"
#include "features/setup/anchor_card.h"
#include "features/setup/note_label.h"

#include <QLabel>
#include <QVBoxLayout>

AnchorStep::AnchorStep(FocusSession& session, Settings& settings, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("anchorStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("How much time, minimum, you must study today"), this);
    title->setObjectName(QStringLiteral("anchorTitle"));
    title->setWordWrap(true);
    AppTheme::setTextStyle(title, TextStyle::titleMedium);
    column->addWidget(title);
    _card = new AnchorCard(session, settings, this);
    column->addWidget(_card);
    column->addWidget(noteLabel(QStringLiteral("How much focus work today should come to, all sessions added up. Hit "
                                               "it and Nubbo signs you a certificate for the day."),
                                this));
}

void AnchorStep::refresh()
{
    _card->refresh();
}
