#pragma once

#include <QDateTime>

#include <chrono>
#include <initializer_list>
#include <optional>

// Durations as the session engine measures them.
namespace session_time {

// A gap between two ticks longer than this is time the program stood still
// (a sleep, a stalled loop), not time that was watched.
inline constexpr std::chrono::milliseconds standStillThreshold = std::chrono::seconds(5);

inline std::chrono::milliseconds between(const QDateTime& from, const QDateTime& to)
{
    return std::chrono::milliseconds(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch());
}

inline qint64 wholeSeconds(std::chrono::milliseconds d)
{
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// Moves each instant that is set by `change`.
inline void moveAll(std::initializer_list<std::optional<QDateTime>*> instants, std::chrono::milliseconds change)
{
    for (std::optional<QDateTime>* instant : instants) {
        if (*instant)
            **instant = (*instant)->addMSecs(change.count());
    }
}

}  // namespace session_time
