#include "services/workspace/workspace_guard_sightings.h"

bool GuardSightings::seenLongEnough(const QString& id, const QDateTime& now)
{
    _seenInLook.insert(id);
    auto first = _firstSeen.constFind(id);
    if (first == _firstSeen.cend())
        first = _firstSeen.insert(id, now);
    return std::chrono::milliseconds(first->msecsTo(now)) >= _needed;
}

void GuardSightings::endLook()
{
    _firstSeen.removeIf([this](const auto& entry) { return !_seenInLook.contains(entry.key()); });
    _seenInLook.clear();
}

void GuardSightings::clear()
{
    _firstSeen.clear();
    _seenInLook.clear();
}
