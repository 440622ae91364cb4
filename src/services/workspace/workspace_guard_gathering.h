#pragma once

#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"
#include "services/workspace/workspace_guard_candidates.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

class GuardSightings;

// While the user gets ready, what is open goes onto the session's list;
// what looks suspicious is held back ("Not going on the list") until the
// user argues it on, and what the user dropped stays off.
class GuardGathering {
public:
    // A new session about `context`: nothing is held back or dropped yet.
    void start(const QString& context);
    // A session taken over: its context judges what comes.
    void setContext(const QString& context);

    // Puts what is on screen onto the list or holds it back.
    void gather(Workspace& workspace, const std::vector<Intruder>& candidates, const QDateTime& now,
                GuardSightings& sightings);
    // The user argued the item onto the list.
    void justified(const WorkItem& item);
    // The user took the item off the list for the rest of the session.
    void dropped(const WorkItem& item) { _dropped.insert(item.id()); }
    // The session's list is gone.
    void stop();

    // What is held back, in the order it was.
    const std::vector<WorkItem>& heldBack() const { return _notOnList; }

private:
    bool _isSuspect(const WorkItem& item) const;
    void _forgetWindowsSeenAtLast(const std::vector<Intruder>& candidates);

    QSet<QString> _contextWords;
    std::vector<WorkItem> _notOnList;
    QSet<QString> _notOnListIds;
    QSet<QString> _dropped;
};
