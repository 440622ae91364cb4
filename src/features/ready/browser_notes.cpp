#include "features/ready/browser_notes.h"

#include "features/theme/app_theme.h"
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"

#include <QStringList>

BrowserNotes::BrowserNotes(const WorkspaceGuard& guard, const ExtensionLink& link, QWidget* parent)
    : QLabel(parent), _guard(guard), _link(link)
{
    setObjectName(QStringLiteral("browserNotes"));
    setWordWrap(true);
    setProperty("tone", QStringLiteral("error"));
    AppTheme::setTextStyle(this, TextStyle::bodySmall);
    connect(&guard, &WorkspaceGuard::changed, this, &BrowserNotes::_follow);
    connect(&link, &ExtensionLink::changed, this, &BrowserNotes::_follow);
    _follow();
}

QString BrowserNotes::textFor(const QStringList& browsersWithoutAddon, const QString& linkProblem)
{
    QStringList parts;
    for (const QString& browser : browsersWithoutAddon)
        parts.append(QStringLiteral("%1 has no Quorvel add-on, so its tabs cannot be told apart: once locked, each "
                                    "%1 window is asked about as a whole, then judged by its title alone. To add it, go Back, follow \"Add the "
                                    "browser add-on\" for %1 and paste the pairing code into it.")
                         .arg(browser));
    if (!linkProblem.isEmpty())
        parts.append(linkProblem);
    return parts.join(QLatin1Char('\n'));
}

void BrowserNotes::_follow()
{
    const QString text = textFor(_guard.browsersWithoutAddon(), _link.problem());
    setVisible(!text.isEmpty());
    if (text == this->text())
        return;
    setText(text);
    setAccessibleName(text);
}
