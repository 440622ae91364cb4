#include "services/workspace/workspace_guard_shown_list.h"

#include <QHash>

#include <algorithm>

WorkItem itemFromId(const QString& id, const QString& title)
{
    const ItemKind kind = kindOfId(id);
    const QString prefix = itemKindName(kind) + u':';
    const QString key = id.startsWith(prefix) ? id.mid(prefix.size()) : id;
    return WorkItem(kind, key, title);
}

QString rememberedLabel(const Workspace& workspace, const QString& id)
{
    return workspace.labelFor(id).value_or(id.mid(id.lastIndexOf(u':') + 1));
}

QList<WorkItem> shownAllowedItems(const Workspace& workspace, const std::vector<Intruder>& candidates)
{
    QHash<QString, const WorkItem*> shown;
    for (const Intruder& candidate : candidates)
        shown.insert(candidate.item.id(), &candidate.item);
    QList<WorkItem> allowed;
    for (const QString& id : workspace.allowed()) {
        if (id.startsWith(QLatin1String("app:")) && systemApps().contains(id.mid(4)))
            continue;
        if (const auto on = shown.constFind(id); on != shown.cend())
            allowed.append(**on);
        else
            allowed.append(itemFromId(id, rememberedLabel(workspace, id)));
    }
    return allowed;
}

QString shownLabel(const QList<WorkItem>& shown, const Workspace& workspace, const QString& id)
{
    const auto item = std::find_if(shown.cbegin(), shown.cend(), [&](const WorkItem& each) { return each.id() == id; });
    return item != shown.cend() ? item->title() : rememberedLabel(workspace, id);
}

bool sameList(const QList<WorkItem>& a, const QList<WorkItem>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const WorkItem& x, const WorkItem& y) {
        return x.id() == y.id() && x.title() == y.title();
    });
}
