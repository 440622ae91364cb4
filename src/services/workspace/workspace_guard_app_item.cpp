#include "services/workspace/workspace_guard_app_item.h"

#include "services/browser/browser_families.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

bool isWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The first two words of a title, lowercased and joined by "-": enough to
// tell two windows of one host program apart without the title's noise.
QString slugOf(const QString& title)
{
    const QString lower = title.toLower();
    QStringList words;
    QString word;
    for (const QChar c : lower) {
        if (isWordCharacter(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
            if (words.size() == 2)
                break;
        }
    }
    if (!word.isEmpty() && words.size() < 2)
        words << word;
    return words.join(u'-');
}

// Interpreters show up under their version on Linux ("python3.11").
bool isHostProcess(const QString& proc)
{
    if (hostProcesses().contains(proc))
        return true;
    static const QRegularExpression versionedPython(QStringLiteral("^python[0-9.]+$"));
    return versionedPython.match(proc).hasMatch();
}

}  // namespace

QString guardProcessName(const WindowInfo& window)
{
    return processNameOf(window.process);
}

const QSet<QString>& hostProcesses()
{
    static const QSet<QString> hosts{
        QStringLiteral("java"),       QStringLiteral("javaw"),      QStringLiteral("python"),
        QStringLiteral("pythonw"),    QStringLiteral("node"),       QStringLiteral("electron"),
        QStringLiteral("dotnet"),     QStringLiteral("wscript"),    QStringLiteral("cscript"),
        QStringLiteral("mshta"),      QStringLiteral("msedgewebview2"), QStringLiteral("applicationframehost"),
        QStringLiteral("wine"),       QStringLiteral("wine64-preloader"), QStringLiteral("rundll32"),
        // The compatibility layer's other loaders, as Debian installs them.
        QStringLiteral("wine64"),     QStringLiteral("wine-preloader"),
    };
    return hosts;
}

WorkItem appItem(const QString& proc, const WindowInfo& window)
{
    if (const BrowserFamily* browser = browserFamilyOf(proc))
        return itemForApp(proc, browser->name, window.path);
    const QString title = window.title.isEmpty() ? proc : window.title;
    if (proc.isEmpty())
        return WorkItem(ItemKind::app, QStringLiteral("unknown~") + slugOf(window.title), title, window.path);
    if (isHostProcess(proc) && !window.script.isEmpty())
        return WorkItem(ItemKind::app, proc + u'~' + window.script, title, window.path);
    if (isHostProcess(proc))
        return WorkItem(ItemKind::app, proc + u'~' + slugOf(window.title), title, window.path);
    return itemForApp(proc, title, window.path);
}
