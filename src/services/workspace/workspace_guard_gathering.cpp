#include "services/workspace/workspace_guard_gathering.h"

#include "services/workspace/distractions.h"
#include "services/workspace/workspace_guard_sightings.h"

#include <algorithm>

void GuardGathering::start(const QString& context)
{
    setContext(context);
    _notOnList.clear();
    _notOnListIds.clear();
    _dropped.clear();
}

void GuardGathering::setContext(const QString& context)
{
    _contextWords = meaningfulWords(context);
}

void GuardGathering::stop()
{
    _notOnList.clear();
    _notOnListIds.clear();
}

bool GuardGathering::_isSuspect(const WorkItem& item) const
{
    switch (item.kind()) {
    case ItemKind::video:
        return !meaningfulWords(item.title()).intersects(_contextWords);
    case ItemKind::site:
        return item.key().startsWith(QLatin1String("title~")) || isDistractingHost(item.key());
    case ItemKind::app: {
        if (item.key().endsWith(QLatin1String("~private")) || item.key().endsWith(QLatin1String("~unseen")))
            return true;
        // A system name still here runs from an unusual place.
        const QString program = item.key().section(u'~', 0, 0);
        return isDistractingApp(program) || systemApps().contains(program);
    }
    }
    return false;
}

void GuardGathering::gather(Workspace& workspace, const std::vector<Intruder>& candidates, const QDateTime& now,
                            GuardSightings& sightings)
{
    for (const Intruder& candidate : candidates) {
        const WorkItem& item = candidate.item;
        const QString& id = item.id();
        if (workspace.isAllowed(id) || _notOnListIds.contains(id) || _dropped.contains(id))
            continue;
        if (item.kind() == ItemKind::app && systemApps().contains(item.key())
            && workspace.check(item, now) == Verdict::inWorkspace)
            continue;
        if (_isSuspect(item)) {
            // A browser window's title changes a moment before the add-on
            // reports the tab it now shows: held back for that moment, the
            // window would stay under "Not going on the list" all session.
            if (candidate.tentative && !sightings.seenLongEnough(id, now))
                continue;
            _notOnList.push_back(item);
            _notOnListIds.insert(id);
        } else {
            workspace.add(item);
        }
    }
    sightings.endLook();
    _forgetWindowsSeenAtLast(candidates);
}

// A window held back because the add-on could not see it names no thing the
// student opened, only a moment of not knowing: once the add-on reports what
// it shows (on a loaded machine that can take longer than the tentative
// seconds), the list must not go on saying so.
void GuardGathering::_forgetWindowsSeenAtLast(const std::vector<Intruder>& candidates)
{
    std::erase_if(_notOnList, [&](const WorkItem& held) {
        if (!held.key().endsWith(QLatin1String("~unseen")))
            return false;
        const bool stillUnseen = std::any_of(candidates.cbegin(), candidates.cend(),
                                             [&](const Intruder& c) { return c.item.id() == held.id(); });
        if (!stillUnseen)
            _notOnListIds.remove(held.id());
        return !stillUnseen;
    });
}

void GuardGathering::justified(const WorkItem& item)
{
    std::erase(_notOnList, item);
    _notOnListIds.remove(item.id());
    _dropped.remove(item.id());
}
