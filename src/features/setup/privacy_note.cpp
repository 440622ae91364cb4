#include "features/setup/privacy_note.h"

#include "features/agent/agent_view.h"
#include "features/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PrivacyNote::PrivacyNote(QWidget* parent) : QFrame(parent), _figure(new AgentView(AgentMood::assuring, 42, false, this))
{
    setObjectName(QStringLiteral("privacyNote"));
    setProperty("surface", "panel");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(_figure, 0, Qt::AlignTop);

    auto* heading = new QLabel(QStringLiteral("Your sessions stay on this machine."), this);
    heading->setObjectName(QStringLiteral("privacyHeading"));
    AppTheme::setTextStyle(heading, TextStyle::titleSmall);
    // Copied after setTextStyle, so only the weight changes in the font the label has by then.
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    heading->setWordWrap(true);
    auto* body = new QLabel(
        QStringLiteral("No account, no telemetry. Your sessions stay on your own disk, and webcam pictures are never "
                       "saved or sent. Nothing leaves unless you press a button that says it will: the update check, "
                       "the installer, and a key for your phone."),
        this);
    body->setObjectName(QStringLiteral("privacyBody"));
    body->setProperty("tone", "secondary");
    AppTheme::setTextStyle(body, TextStyle::bodySmall);
    body->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(heading);
    texts->addWidget(body);
    // The stretch of 1 against the figure's 0 gives the texts the remaining width, in which both
    // labels wrap.
    row->addLayout(texts, 1);
    setAccessibleName(heading->text());
    setAccessibleDescription(body->text());
}
