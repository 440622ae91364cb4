#pragma once

#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"
#include "services/workspace/workspace_guard_candidates.h"

#include <QList>
#include <QString>

#include <vector>

// The session's list as the screens show it.

// An item as the list remembers it when nothing on screen shows it.
WorkItem itemFromId(const QString& id, const QString& title);
// The label the list keeps for an id: its title, or the part of the id after
// its last ":" when it has none.
QString rememberedLabel(const Workspace& workspace, const QString& id);
// The allowed items in the list's order, each as it shows on screen now or
// else as the list remembers it; the system's own apps are not shown.
QList<WorkItem> shownAllowedItems(const Workspace& workspace, const std::vector<Intruder>& candidates);
// The label of an allowed item as it is shown.
QString shownLabel(const QList<WorkItem>& shown, const Workspace& workspace, const QString& id);
// Whether two lists show the same: the same ids with the same titles, in order.
bool sameList(const QList<WorkItem>& a, const QList<WorkItem>& b);
