#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

class Clock;
class Settings;

// One task block of today's plan. Times are minutes after local midnight.
struct PlanBlock {
    static constexpr int minMinutes = 5;
    static constexpr int maxMinutes = 240;

    QString id;
    QString title;
    int minutes = minMinutes;
    std::optional<int> start;  // none: in the tray
    bool done = false;

    bool placed() const { return start.has_value(); }
    int end() const { return start.value_or(0) + minutes; }

    // None when the value is not an object with a text "id", a text "title"
    // and a whole-number "minutes".
    static std::optional<PlanBlock> fromJson(const nlohmann::ordered_json& value);
    nlohmann::ordered_json toJson() const;
};

// Today's schedule, kept as one JSON text in the day_plan setting. Every change
// is written back at once; reading never writes.
class DayPlan {
public:
    static constexpr int minutesInDay = 1440;

    // The plan as stored, for the clock's day: unfinished blocks of an earlier
    // day come back to the tray, finished ones are dropped. Broken text gives
    // an empty plan.
    static DayPlan load(Settings& settings, const Clock& clock);

    // Writes the stored form and returns it.
    QString save();

    PlanBlock add(const QString& title, int minutes);
    void remove(const PlanBlock& block);
    // Whether the block may start at `start`: not before `earliest`, ending by
    // midnight, and overlapping no other placed, unfinished block.
    bool fits(const PlanBlock& block, int start, int earliest) const;
    bool place(const PlanBlock& block, int start, int earliest);
    void unschedule(const PlanBlock& block);
    void markDone(const QString& id);
    std::optional<PlanBlock> byId(const QString& id) const;
    // The first placed block that has not ended yet, else the first tray block.
    std::optional<PlanBlock> next(const QDateTime& now) const;
    // Blocks that ended by the start of the current half-hour go back to the tray.
    void returnMissed(const QDateTime& now);

    // Placed blocks, finished or not, by start.
    std::vector<PlanBlock> scheduled() const;
    // Unplaced, unfinished blocks in the order they were added.
    std::vector<PlanBlock> tray() const;
    // Minutes of every unfinished block, placed or not.
    int plannedMinutes() const;

    const QString& day() const { return _day; }
    const std::vector<PlanBlock>& blocks() const { return _blocks; }

private:
    DayPlan(Settings& settings, const Clock& clock) : _settings(&settings), _clock(&clock) {}
    QString _newId() const;
    PlanBlock* _find(const QString& id);

    Settings* _settings;
    const Clock* _clock;
    QString _day;
    std::vector<PlanBlock> _blocks;
};

// The minute of the day rounded down to its half hour: 10:29 → 600.
int firstSlot(const QDateTime& now);
// The local date as "2026-03-07".
QString dayKey(const QDateTime& time);
