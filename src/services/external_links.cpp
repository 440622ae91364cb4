#include "services/external_links.h"

#include "core/log.h"

#include <QDesktopServices>

void openExternalLink(const QUrl& address)
{
    // QDesktopServices reports a refusal only as false; it has no error text to pass on.
    if (!QDesktopServices::openUrl(address))
        logLine(QStringLiteral("Could not open ") + address.toString());
}
