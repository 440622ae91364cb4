#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

// The three kinds of thing a session's list can hold. The names go into item
// ids, which are stored, so they never change; neither does the order, which
// decides the kind read back from an id.
enum class ItemKind { app, site, video };

QString itemKindName(ItemKind kind);
// The first kind whose name and ":" begin the id; a site when none does.
ItemKind kindOfId(const QString& id);

// One thing that can be on a session's list: an app, a site or a video.
// Immutable; two items are the same item when their ids match, whatever
// their titles or paths.
class WorkItem {
public:
    WorkItem(ItemKind kind, QString key, QString title, std::optional<QString> path = std::nullopt);

    ItemKind kind() const { return _kind; }
    // Identity within the kind: an app's lowercased process name (or a key
    // the guard composes), a host or special site key, or a video id.
    const QString& key() const { return _key; }
    // The label shown to the user.
    const QString& title() const { return _title; }
    // The full path of the program file; only app items carry one.
    const std::optional<QString>& path() const { return _path; }
    // Kind name + ":" + key, e.g. "app:notepad", "site:localhost".
    const QString& id() const { return _id; }
    // For logs: id (title).
    QString text() const;

    friend bool operator==(const WorkItem& a, const WorkItem& b) { return a._id == b._id; }

private:
    ItemKind _kind;
    QString _key;
    QString _title;
    std::optional<QString> _path;
    QString _id;
};

inline size_t qHash(const WorkItem& item, size_t seed = 0) noexcept
{
    return qHash(item.id(), seed);
}

template <> struct std::hash<WorkItem> {
    size_t operator()(const WorkItem& item) const noexcept { return qHash(item.id()); }
};

// The item of a browser tab, or nothing for blank, new-tab and the browsers'
// own settings-like pages.
std::optional<WorkItem> itemForPage(const QString& address, const QString& pageTitle);

// The app item of a program: its process name lowercased without ".exe".
WorkItem itemForApp(const QString& processName, const QString& title, std::optional<QString> path = std::nullopt);

// App keys of the operating system's own shell, and of this program, which
// never need permission when they run from where the system keeps them.
const QSet<QString>& systemApps();
// This program's resolved executable path, lowercased, "/" turned into "\".
// Empty while no application object exists to ask.
QString selfPath();
// URL schemes of the browsers' own pages. Short lists are kept as lists: every
// tab is looked up in them once a second, and comparing a few short texts
// costs less than hashing one.
const QStringList& browserSchemes();
// Pages that never become items.
const QStringList& blankPages();
