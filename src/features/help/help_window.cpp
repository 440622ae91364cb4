#include "features/help/help_window.h"

#include <QPointer>

// The page lives in a library, which a static link drops unless asked for.
// (Qt's macro must be used outside any namespace.)
static void loadHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace {
const QString pagePath = QStringLiteral("/help/how_to.html");
} // namespace

QUrl HelpWindow::page(const QString& section)
{
    QUrl address;
    address.setScheme(QStringLiteral("qrc"));
    address.setPath(pagePath);
    if (!section.isEmpty())
        address.setFragment(section);
    return address;
}

bool HelpWindow::isPage(const QUrl& address)
{
    return address.scheme() == QLatin1String("qrc") && address.path() == pagePath;
}

HelpWindow* HelpWindow::open(const QUrl& address)
{
    static QPointer<HelpWindow> shown;
    if (!shown)
        shown = new HelpWindow;
    shown->setSource(address.adjusted(QUrl::RemoveFragment));
    if (!address.fragment().isEmpty())
        shown->scrollToAnchor(address.fragment());
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent)
{
    loadHelpResources();
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("How Quorvel guards a session"));
    setAccessibleName(windowTitle());
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    document()->setDocumentMargin(24);
    resize(640, 640);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpWindow::_follow);
}

void HelpWindow::_follow(const QUrl& link)
{
    // Within the page only; anything else would leave the machine.
    const QUrl resolved = source().resolved(link);
    if (isPage(resolved) && !resolved.fragment().isEmpty())
        scrollToAnchor(resolved.fragment());
}
