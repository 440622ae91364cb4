#pragma once

#include "data/history_totals.h"

#include <QDate>
#include <QDateTime>

#include <vector>

class Store;

// Runs of days on which the focused minutes reached the anchor. The current
// run ends today, or yesterday while today has not reached it yet.
struct AnchorStreaks {
    int current = 0;
    int longest = 0;
};

// What "Your weeks" shows, worked out from the store's sums.
struct WeeksSummary {
    static constexpr int chartDays = 28;
    static constexpr int subjectCount = 5;
    static constexpr int markedSessions = 20;

    QDate today;
    int anchorMinutes = 0;
    // False when no session was ever closed: then nothing else is filled in.
    bool hasHistory = false;
    // The last chartDays days, oldest first, today last; days without sessions hold 0.
    std::vector<DayTotal> days;
    AnchorStreaks streaks;
    // Weeks start on Monday.
    PeriodTotals thisWeek;
    PeriodTotals lastWeek;
    // This calendar month's subjects with the most minutes, most first.
    std::vector<SubjectTotal> subjects;
    // Unlocks and time away of the latest sessions, oldest first.
    std::vector<SessionMarks> latest;
};

WeeksSummary summarizeWeeks(Store& store, const QDateTime& now, int anchorMinutes);

// `days` oldest first, as Store::dayTotals gives them.
AnchorStreaks anchorStreaks(const std::vector<DayTotal>& days, QDate today, int anchorMinutes);
// Subjects as typed, grouped whatever their case and surrounding spaces under
// the spelling with the most minutes; those with minutes, most first, at most `count`.
std::vector<SubjectTotal> topSubjects(const std::vector<SubjectTotal>& typed, int count);
