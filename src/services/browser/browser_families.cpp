#include "services/browser/browser_families.h"

namespace {

const QString firefoxName = QStringLiteral("Firefox");
const QString safariName = QStringLiteral("Safari");
const QString braveName = QStringLiteral("Brave");
const QString chromeName = QStringLiteral("Chrome");

}  // namespace

const QHash<QString, const BrowserFamily*>& browserProcesses()
{
    static const QString dash = QStringLiteral(" - ");
    // Firefox sets the tab's title off from its own name with an em dash.
    static const BrowserFamily firefox{firefoxName, QStringLiteral("Mozilla Firefox"), QStringLiteral(" \u2014 "), true,
                                       AddonBuild::gecko};
    static const BrowserFamily safari{safariName, QString(), dash, true, AddonBuild::none};
    static const BrowserFamily chrome{chromeName, QStringLiteral("Google Chrome"), dash};
    static const BrowserFamily chromium{QStringLiteral("Chromium"), QStringLiteral("Chromium"), dash};
    static const BrowserFamily edge{QStringLiteral("Edge"), QStringLiteral("Microsoft\u200b Edge"), dash};
    static const BrowserFamily brave{braveName, QStringLiteral("Brave"), dash};
    static const BrowserFamily opera{QStringLiteral("Opera"), QStringLiteral("Opera"), dash};
    static const BrowserFamily vivaldi{QStringLiteral("Vivaldi"), QStringLiteral("Vivaldi"), dash};
    static const BrowserFamily arc{QStringLiteral("Arc"), QString(), dash};
    // The Linux program names of the same browsers sit beside the Windows ones.
    static const QHash<QString, const BrowserFamily*> processes{
        {QStringLiteral("chrome"), &chrome},
        {QStringLiteral("google chrome"), &chrome},
        {QStringLiteral("chromium"), &chromium},
        {QStringLiteral("msedge"), &edge},
        {QStringLiteral("microsoft edge"), &edge},
        {QStringLiteral("brave"), &brave},
        {QStringLiteral("brave browser"), &brave},
        {QStringLiteral("firefox"), &firefox},
        {QStringLiteral("firefox-esr"), &firefox},
        {QStringLiteral("safari"), &safari},
        {QStringLiteral("opera"), &opera},
        {QStringLiteral("vivaldi"), &vivaldi},
        {QStringLiteral("vivaldi-bin"), &vivaldi},
        {QStringLiteral("arc"), &arc},
    };
    return processes;
}

const BrowserFamily* browserFamilyOf(const QString& process)
{
    return browserProcesses().value(process);
}

QString processNameOf(const QString& programPath)
{
    QString name = programPath.section(u'/', -1).section(u'\\', -1).toLower();
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return name;
}

// The link speaks for the one browser its add-on runs in, as its hello names
// it: Firefox's add-on covers Firefox alone, and a Chromium-family add-on
// never covers Firefox, whose windows then stay whole-browser items.
bool addonSpeaksFor(const QString& addonBrowser, const BrowserFamily& family)
{
    if (family.addon == AddonBuild::none)
        return false;
    if (addonBrowser == firefoxName)
        return family.name == firefoxName;
    if (family.name == firefoxName)
        return false;
    if (addonBrowser == braveName)
        return family.name == braveName;
    if (addonBrowser == chromeName)
        return family.name != braveName;
    return true;
}

// "<tab> - <browser>", or with one word group between that the browser adds
// itself ("Audio playing", a profile's name). Merely containing a tab's
// title is not enough: a tab titled "e" would stand for nearly every window
// of a profile the add-on cannot see.
bool isTitleOfTab(const BrowserFamily& family, const QString& windowTitle, const QString& tabTitle)
{
    const QString& separator = family.titleSeparator;
    if (tabTitle.isEmpty() || !windowTitle.startsWith(tabTitle + separator))
        return false;
    const QString rest = windowTitle.mid(tabTitle.size() + separator.size());
    const QString& suffix = family.titleSuffix;
    // Edge writes its name with or without the zero-width space.
    const auto isSuffix = [&](const QString& text) {
        if (suffix.isEmpty())
            return !text.isEmpty() && !text.contains(separator);
        return text == suffix || text == QString(suffix).remove(QChar(0x200b));
    };
    if (isSuffix(rest))
        return true;
    const qsizetype split = rest.indexOf(separator);
    return split > 0 && isSuffix(rest.mid(split + separator.size()));
}
