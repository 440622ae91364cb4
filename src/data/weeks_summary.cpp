/*
 * Works out the weekly overview from the store's sums and the caller's idea of now. summarizeWeeks
 * fetches the day totals once and uses them for both the chart and the streaks, then asks the
 * store for the two weeks, the month's subjects and the latest marks. anchorStreaks and
 * topSubjects are plain functions over lists, without access to the store.
 */
#include "data/weeks_summary.h"

#include "core/local_day.h"
#include "data/store.h"

#include <QHash>

#include <algorithm>

namespace {

// The subject's spelling to show and the minutes behind each spelling.
struct SubjectGroup {
    QString shown;
    int shownMinutes = 0;
    int minutes = 0;
};

} // namespace

AnchorStreaks anchorStreaks(const std::vector<DayTotal>& days, QDate today, int anchorMinutes)
{
    AnchorStreaks streaks;
    int run = 0;
    QDate runEnd;
    for (const DayTotal& day : days) {
        // A day below the anchor needs no reset: it leaves a gap in the dates, and the next day
        // that counts then starts again at 1. If the 1st, 2nd and 4th reach the anchor and today
        // is the 5th, run goes 1, 2, 1, so longest is 2 and current is 1.
        if (day.minutes < anchorMinutes || day.day > today)
            continue;
        run = runEnd.isValid() && runEnd.addDays(1) == day.day ? run + 1 : 1;
        runEnd = day.day;
        streaks.longest = std::max(streaks.longest, run);
    }
    if (runEnd == today || runEnd == today.addDays(-1))
        streaks.current = run;
    return streaks;
}

std::vector<SubjectTotal> topSubjects(const std::vector<SubjectTotal>& typed, int count)
{
    QHash<QString, SubjectGroup> groups;
    for (const SubjectTotal& subject : typed) {
        const QString trimmed = subject.subject.trimmed();
        // Case folding after trimming makes "Maths" with 30 minutes and "maths " with 40 one group
        // of 70, shown as "maths".
        SubjectGroup& group = groups[trimmed.toCaseFolded()];
        group.minutes += subject.minutes;
        // Ties go to the spelling that sorts first, so the name does not depend on the row order.
        if (group.shown.isNull() || subject.minutes > group.shownMinutes ||
            (subject.minutes == group.shownMinutes && trimmed < group.shown)) {
            group.shown = trimmed;
            group.shownMinutes = subject.minutes;
        }
    }
    std::vector<SubjectTotal> merged;
    for (const SubjectGroup& group : groups) {
        if (group.minutes > 0)
            merged.push_back({group.shown, group.minutes});
    }
    // QHash has no fixed order, so equal minutes are settled by name to keep the list the same
    // between runs.
    std::sort(merged.begin(), merged.end(), [](const SubjectTotal& a, const SubjectTotal& b) {
        return a.minutes != b.minutes ? a.minutes > b.minutes : a.subject < b.subject;
    });
    if (merged.size() > size_t(std::max(count, 0)))
        merged.resize(size_t(std::max(count, 0)));
    return merged;
}

WeeksSummary summarizeWeeks(Store& store, const QDateTime& now, int anchorMinutes)
{
    WeeksSummary summary;
    summary.today = now.toLocalTime().date();
    summary.anchorMinutes = anchorMinutes;
    const std::vector<DayTotal> history = store.dayTotals();
    summary.hasHistory = !history.empty();
    if (!summary.hasHistory)
        return summary;

    // Today is one of the days, so 28 days start 27 days back.
    const QDate first = summary.today.addDays(1 - WeeksSummary::chartDays);
    // Relies on the history being oldest first. It skips the days before the chart; the loop then
    // walks both in step and fills the gaps with zeros.
    auto known = std::lower_bound(history.begin(), history.end(), first,
                                  [](const DayTotal& total, QDate day) { return total.day < day; });
    for (QDate day = first; day <= summary.today; day = day.addDays(1)) {
        if (known != history.end() && known->day == day)
            summary.days.push_back(*known++);
        else
            summary.days.push_back({day, 0, 0});
    }
    summary.streaks = anchorStreaks(history, summary.today, anchorMinutes);

    // dayOfWeek() is 1 for Monday and 7 for Sunday, so a Wednesday goes back 1 - 3 = -2 days.
    const QDate monday = summary.today.addDays(1 - summary.today.dayOfWeek());
    summary.thisWeek = store.periodTotals(localDay(monday).start, localDay(monday.addDays(6)).end);
    summary.lastWeek = store.periodTotals(localDay(monday.addDays(-7)).start, localDay(monday).start);

    const QDate firstOfMonth(summary.today.year(), summary.today.month(), 1);
    summary.subjects =
        topSubjects(store.subjectTotals(localDay(firstOfMonth).start, localDay(firstOfMonth.addMonths(1)).start),
                    WeeksSummary::subjectCount);
    summary.latest = store.latestMarks(WeeksSummary::markedSessions);
    return summary;
}
