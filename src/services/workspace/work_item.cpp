#include "services/workspace/work_item.h"

#include "services/workspace/work_item_address.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace {

const QString youtubeHost = QStringLiteral("youtube.com");
// Has to stay below youtubeHost, since objects at namespace scope in one file are initialised from
// top to bottom. The leading dot keeps "notyoutube.com" from passing as a subdomain.
const QString youtubeSubdomainSuffix = u'.' + youtubeHost;
const QString youtubeShortLinkHost = QStringLiteral("youtu.be");
const QString youtubeEmbedHost = QStringLiteral("youtube-nocookie.com");
const QString youtubeStudioHost = QStringLiteral("studio.youtube.com");

// kindOfId tries the kinds in this order. A kind left out here would be read back from its ids as
// a site.
constexpr std::array<ItemKind, 3> allKinds{ItemKind::app, ItemKind::site, ItemKind::video};

// Trimming serves only the test; a title that has visible text is returned with its outer spaces.
QString orDefault(const QString& title, const QString& fallback)
{
    return title.trimmed().isEmpty() ? fallback : title;
}

// The key is fixed, so all unreadable addresses share the id "site:unreadable" and count as one
// item, even when their titles differ.
WorkItem unreadablePage(const QString& pageTitle)
{
    return WorkItem(ItemKind::site, QStringLiteral("unreadable"), orDefault(pageTitle, QStringLiteral("A page")));
}

std::optional<QString> nonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Expects a host that has been through cleanHost. Without a video id it returns nothing, and
// itemForPage then makes a site item of the host.
std::optional<QString> _youtubeVideo(const QString& host, const PageAddress& address)
{
    if (host == youtubeShortLinkHost) {
        const QStringList segments = address.pathSegments();
        return segments.isEmpty() ? std::nullopt : nonEmpty(segments.first());
    }
    const bool mainHost = host == youtubeHost || host.endsWith(youtubeSubdomainSuffix);
    if (!mainHost && host != youtubeEmbedHost)
        return std::nullopt;
    // The studio host passes the subdomain test above, so it has to be turned away before the
    // query and path are read.
    if (host == youtubeStudioHost)
        return std::nullopt;
    // An empty "v=" does not end the search; the path is still tried.
    if (const std::optional<QString> v = address.queryValue(u"v"); v && !v->isEmpty())
        return v;
    static const QSet<QString> videoFolders{QStringLiteral("shorts"), QStringLiteral("embed"), QStringLiteral("live"),
                                            QStringLiteral("v")};
    const QStringList segments = address.pathSegments();
    // The segments "shorts" and "abc" give "abc", while "shorts" alone has no id and stays a site.
    if (segments.size() >= 2 && videoFolders.contains(segments[0]))
        return nonEmpty(segments[1]);
    return std::nullopt;
}

// The file name of a file address; a folder address ending in "/" is named
// after the folder.
QString fileName(const PageAddress& address)
{
    const QStringList segments = address.pathSegments();
    for (auto segment = segments.crbegin(); segment != segments.crend(); ++segment)
        if (!segment->isEmpty())
            return *segment;
    // Reached when no segment has a name, so the key built from it is still complete: "file:file".
    return QStringLiteral("file");
}

// A file is the file at its full path: a file of the same name elsewhere is
// another file. Drive paths ("/C:/Users/…") are Windows', whose file names
// do not tell case apart; elsewhere case matters. A file on another machine
// ("file://server/share/…") keeps the machine's name.
QString filePathKey(const PageAddress& address)
{
    const QStringList segments = address.pathSegments();
    QString path = u'/' + segments.join(u'/');
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    static const QRegularExpression drive(QStringLiteral("^/[A-Za-z]:(/|$)"));
    if (drive.match(path).hasMatch())
        path = path.toLower();
    return address.host.isEmpty() || address.host == QLatin1String("localhost") ? path : QStringLiteral("//") + address.host + path;
}

// Without trailing dots, then without a leading "www." and after that a
// leading "m.".
QString cleanHost(QString host)
{
    // Dots go first, so a host made only of dots ends up empty, which itemForPage treats as
    // unreadable.
    while (host.endsWith(u'.'))
        host.chop(1);
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    if (host.startsWith(QLatin1String("m.")))
        host.remove(0, 2);
    return host;
}

}  // namespace

QString itemKindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::app:
        return QStringLiteral("app");
    case ItemKind::site:
        return QStringLiteral("site");
    case ItemKind::video:
        return QStringLiteral("video");
    }
    return QStringLiteral("site");
}

ItemKind kindOfId(const QString& id)
{
    for (ItemKind kind : allKinds) {
        const QString name = itemKindName(kind);
        // The id must be longer than the name for the index to be valid. "app:notepad" is an app;
        // "app" alone and "application:x" fall through to site.
        if (id.size() > name.size() && id.startsWith(name) && id[name.size()] == u':')
            return kind;
    }
    return ItemKind::site;
}

// The id is built from _key because the key parameter has already been moved from. This relies on
// _key being declared before _id, as members are initialised in declaration order.
WorkItem::WorkItem(ItemKind kind, QString key, QString title, std::optional<QString> path)
    : _kind(kind), _key(std::move(key)), _title(std::move(title)), _path(std::move(path)),
      _id(itemKindName(kind) + u':' + _key)
{
}

QString WorkItem::text() const
{
    return _id + QStringLiteral(" (") + _title + u')';
}

std::optional<WorkItem> itemForPage(const QString& address, const QString& pageTitle)
{
    QString rest = address.trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    static const QLatin1String viewSource("view-source:");
    while (rest.startsWith(viewSource, Qt::CaseInsensitive))
        rest = rest.mid(viewSource.size()).trimmed();

    // An address such as "mailto:…" or "about:config" names one item per scheme.
    const bool hasAuthority = rest.contains(QLatin1String("://"));
    const QStringView scheme = leadingScheme(rest);
    if (!scheme.isEmpty() && !hasAuthority && !looksLikeHostPort(rest)) {
        const QString name = scheme.toString().toLower();
        if (name == QLatin1String("about") && blankPages().contains(rest.toLower()))
            return std::nullopt;
        return WorkItem(ItemKind::site, name + u':', name + QStringLiteral(": page"));
    }
    if (!hasAuthority)
        rest.prepend(QStringLiteral("https://"));

    const std::optional<PageAddress> page = PageAddress::parse(rest);
    if (!page)
        return unreadablePage(pageTitle);
    if (page->scheme == QLatin1String("file")) {
        const QString name = fileName(*page);
        return WorkItem(ItemKind::site, QStringLiteral("file:") + filePathKey(*page), name);
    }
    if (browserSchemes().contains(page->scheme)) {
        if (blankPages().contains(page->host))
            return std::nullopt;
        const QString key = page->scheme + QStringLiteral("://") + page->host;
        return WorkItem(ItemKind::site, key, key);
    }
    const QString host = cleanHost(page->host);
    if (host.isEmpty())
        return unreadablePage(pageTitle);
    if (const std::optional<QString> video = _youtubeVideo(host, *page))
        return WorkItem(ItemKind::video, video->toLower(), orDefault(pageTitle, QStringLiteral("YouTube video")));
    return WorkItem(ItemKind::site, host, host);
}

WorkItem itemForApp(const QString& processName, const QString& title, std::optional<QString> path)
{
    QString key = processName.toLower();
    // The search is case-sensitive and works only because the name was lowercased first:
    // "Notepad.EXE" becomes "notepad".
    key.remove(QLatin1String(".exe"));
    return WorkItem(ItemKind::app, key, title, std::move(path));
}

// Entries have the form of itemForApp's keys: lower case, without ".exe".
const QSet<QString>& systemApps()
{
    static const QSet<QString> apps{
        QStringLiteral("quorvel"),
        QStringLiteral("explorer"),
        QStringLiteral("applicationframehost"),
        QStringLiteral("shellexperiencehost"),
        QStringLiteral("lockapp"),
        QStringLiteral("searchhost"),
        QStringLiteral("startmenuexperiencehost"),
        QStringLiteral("textinputhost"),
        QStringLiteral("systemsettings"),
        QStringLiteral("snippingtool"),
        QStringLiteral("taskmgr"),
        QStringLiteral("dwm"),
        QStringLiteral("finder"),
        QStringLiteral("dock"),
        QStringLiteral("systemuiserver"),
        QStringLiteral("windowserver"),
        QStringLiteral("loginwindow"),
        QStringLiteral("controlcenter"),
        QStringLiteral("notificationcenter"),
        QStringLiteral("system settings"),
        QStringLiteral("system preferences"),
        QStringLiteral("spotlight"),
        QStringLiteral("screencaptureui"),
        QStringLiteral("screenshot"),
        QStringLiteral("activity monitor"),
    };
    return apps;
}

QString selfPath()
{
    static QString path;
    // Asked once, as soon as there is an application object to ask.
    if (path.isEmpty() && QCoreApplication::instance()) {
        const QString executable = QCoreApplication::applicationFilePath();
        const QString resolved = QFileInfo(executable).canonicalFilePath();
        // canonicalFilePath() resolves links but is empty when the file cannot be found; the
        // unresolved path then stands in. Paths compared with this one need the same form, as
        // "/Opt/Tool" becomes "\opt\tool".
        path = (resolved.isEmpty() ? executable : resolved).toLower().replace(u'/', u'\\');
    }
    return path;
}

const QStringList& browserSchemes()
{
    static const QStringList schemes{
        QStringLiteral("chrome"),           QStringLiteral("brave"),         QStringLiteral("edge"),
        QStringLiteral("vivaldi"),          QStringLiteral("opera"),         QStringLiteral("arc"),
        QStringLiteral("chrome-extension"), QStringLiteral("devtools"),      QStringLiteral("about"),
        QStringLiteral("moz-extension"),    QStringLiteral("chrome-search"),
    };
    return schemes;
}

const QStringList& blankPages()
{
    static const QStringList pages{
        QStringLiteral("newtab"),      QStringLiteral("new-tab-page"), QStringLiteral("blank"),
        QStringLiteral("about:blank"), QStringLiteral("about:newtab"), QStringLiteral("settings"),
        QStringLiteral("extensions"),  QStringLiteral("history"),      QStringLiteral("downloads"),
        QStringLiteral("bookmarks"),
    };
    return pages;
}
