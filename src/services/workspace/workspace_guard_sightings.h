#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>

// The unbroken runs of sightings of tentative candidates: one is acted on
// only once it has been seen long enough in a row, and a look at the screen
// that misses it starts its run again.
class GuardSightings {
public:
    explicit GuardSightings(std::chrono::seconds needed) : _needed(needed) {}

    // Notes the candidate as seen in this look; true once its run has lasted
    // long enough.
    bool seenLongEnough(const QString& id, const QDateTime& now);
    // Ends the look: the runs of candidates it did not see are broken.
    void endLook();
    void clear();

private:
    const std::chrono::seconds _needed;
    QHash<QString, QDateTime> _firstSeen;
    QSet<QString> _seenInLook;
};
