/*
 * Keeps the day's blocks in one list and stores the whole list as JSON in the settings whenever an
 * edit changes it. load() reads that text, skips blocks it cannot read and carries unfinished ones
 * over to a new day. Edits find their block by id, so a caller may pass an older copy. scheduled()
 * and tray() are copies worked out from the list on demand, and next() chooses from them.
 */
#include "data/day_plan.h"

#include "core/clock.h"
#include "data/journal.h"
#include "data/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

using nlohmann::ordered_json;

namespace {

// The value must already be known to be a string; get throws on any other type.
QString textOf(const ordered_json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// A JSON whole number, saturated to 64 bits; none for any other value.
std::optional<qint64> wholeNumber(const ordered_json& value)
{
    // The parser keeps non-negative numbers as unsigned, and is_number_integer is true for those
    // too. This test must come first, or a number above the signed range would wrap to a negative
    // one.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
        return number > largest ? std::numeric_limits<qint64>::max() : static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    // Fractions end here, even 25.0, because the parser stores them as floating point.
    return std::nullopt;
}

// Null means the key is absent; a key holding a JSON null still gives a pointer. The pointer leads
// into the object, so it must not outlive it.
const ordered_json* member(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int minuteOfDay(const QDateTime& time)
{
    const QTime local = time.toLocalTime().time();
    return local.hour() * 60 + local.minute();
}

}  // namespace

// Needs a string id, a string title and whole-number minutes, or there is no block. Start and done
// are optional, and a bad value there costs only that field.
std::optional<PlanBlock> PlanBlock::fromJson(const ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const ordered_json* id = member(value, "id");
    const ordered_json* title = member(value, "title");
    const ordered_json* minutes = member(value, "minutes");
    if (!id || !id->is_string() || !title || !title->is_string() || !minutes)
        return std::nullopt;
    const std::optional<qint64> length = wholeNumber(*minutes);
    if (!length)
        return std::nullopt;

    PlanBlock block;
    block.id = textOf(*id);
    block.title = textOf(*title);
    // Clamped while still 64 bits wide, so a huge stored number becomes maxMinutes instead of
    // being cut down to an arbitrary int.
    block.minutes = static_cast<int>(std::clamp<qint64>(*length, minMinutes, maxMinutes));
    if (const ordered_json* start = member(value, "start")) {
        // A place that could not have been given (edited by hand, say) sends
        // the block back to the tray rather than off the end of the day.
        const std::optional<qint64> minute = wholeNumber(*start);
        if (minute && *minute >= 0 && *minute + block.minutes <= DayPlan::minutesInDay)
            block.start = static_cast<int>(*minute);
    }
    const ordered_json* done = member(value, "done");
    block.done = done && done->is_boolean() && done->get<bool>();
    return block;
}

ordered_json PlanBlock::toJson() const
{
    ordered_json object;
    object["id"] = id.toStdString();
    object["title"] = title.toStdString();
    object["minutes"] = minutes;
    // An unplaced block is written with a null start, which fromJson reads back as no start.
    object["start"] = start ? ordered_json(*start) : ordered_json(nullptr);
    object["done"] = done;
    return object;
}

DayPlan DayPlan::load(Settings& settings, const Clock& clock)
{
    DayPlan plan(settings, clock);
    const QString today = dayKey(clock.now());
    // A stored plan with no readable day counts as today's, so its placements and finished blocks
    // are kept.
    QString storedDay = today;

    // With exceptions off, broken or empty text gives a discarded value. That is not an object, so
    // the plan starts empty.
    const ordered_json stored = ordered_json::parse(settings.dayPlanJson().toStdString(), nullptr, false);
    if (stored.is_object()) {
        if (const ordered_json* day = member(stored, "day"); day && day->is_string())
            storedDay = textOf(*day);
        if (const ordered_json* blocks = member(stored, "blocks"); blocks && blocks->is_array()) {
            for (const ordered_json& element : *blocks) {
                if (std::optional<PlanBlock> block = PlanBlock::fromJson(element))
                    plan._blocks.push_back(std::move(*block));
            }
        }
    }

    // On another day finished blocks go and the rest lose their place, since a start time belonged
    // to the old day. Nothing is saved here; the stored text changes with the next save.
    if (storedDay != today) {
        std::erase_if(plan._blocks, [](const PlanBlock& block) { return block.done; });
        for (PlanBlock& block : plan._blocks)
            block.start.reset();
    }
    plan._day = today;
    return plan;
}

QString DayPlan::save()
{
    ordered_json blocks = ordered_json::array();
    for (const PlanBlock& block : _blocks)
        blocks.push_back(block.toJson());
    ordered_json stored;
    stored["day"] = _day.toStdString();
    stored["blocks"] = std::move(blocks);
    // The replace handler substitutes malformed UTF-8, where the default one would throw and lose
    // the save.
    const QString text = QString::fromStdString(stored.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    _settings->setDayPlanJson(text);
    return text;
}

PlanBlock DayPlan::add(const QString& title, int minutes)
{
    PlanBlock block;
    block.id = _newId();
    block.title = title.trimmed();
    block.minutes = std::clamp(minutes, PlanBlock::minMinutes, PlanBlock::maxMinutes);
    _blocks.push_back(block);
    save();
    return block;
}

void DayPlan::remove(const PlanBlock& block)
{
    if (std::erase_if(_blocks, [&](const PlanBlock& each) { return each.id == block.id; }) > 0)
        save();
}

// Spans are half-open: a block from 540 to 570 leaves 570 free for the next. Finished blocks do
// not hold their time, and the block's own id is skipped so that it can move to a place
// overlapping its present one.
bool DayPlan::fits(const PlanBlock& block, int start, int earliest) const
{
    if (start < earliest || start < 0 || start + block.minutes > minutesInDay)
        return false;
    return std::none_of(_blocks.begin(), _blocks.end(), [&](const PlanBlock& other) {
        return other.id != block.id && other.placed() && !other.done && start < other.end() &&
               *other.start < start + block.minutes;
    });
}

bool DayPlan::place(const PlanBlock& block, int start, int earliest)
{
    // The stored block is tested, not the caller's copy, so its current length decides. An unknown
    // id gives false.
    PlanBlock* own = _find(block.id);
    if (!own || !fits(*own, start, earliest))
        return false;
    // Dropping a block where it already lies succeeds without a write.
    if (own->start != start) {
        own->start = start;
        save();
    }
    return true;
}

void DayPlan::unschedule(const PlanBlock& block)
{
    PlanBlock* own = _find(block.id);
    if (!own || !own->placed())
        return;
    own->start.reset();
    save();
}

void DayPlan::markDone(const QString& id)
{
    PlanBlock* own = _find(id);
    if (!own || own->done)
        return;
    // The start is kept, so a finished block that was placed still shows in scheduled().
    own->done = true;
    save();
}

std::optional<PlanBlock> DayPlan::byId(const QString& id) const
{
    const auto it = std::find_if(_blocks.begin(), _blocks.end(), [&](const PlanBlock& block) { return block.id == id; });
    if (it == _blocks.end())
        return std::nullopt;
    return *it;
}

// Takes the earliest placed block that is unfinished and not yet over, whether it is running or
// still to come. Only when there is none does the first block of the tray get its turn.
std::optional<PlanBlock> DayPlan::next(const QDateTime& now) const
{
    const int minute = minuteOfDay(now);
    for (const PlanBlock& block : scheduled()) {
        if (!block.done && minute < block.end())
            return block;
    }
    const std::vector<PlanBlock> waiting = tray();
    if (waiting.empty())
        return std::nullopt;
    return waiting.front();
}

void DayPlan::returnMissed(const QDateTime& now)
{
    // Judged by the start of the current half hour, not the minute. A block ending at 610 stays at
    // minute 625, where the slot is 600, and goes back to the tray at 630.
    const int slot = firstSlot(now);
    bool moved = false;
    for (PlanBlock& block : _blocks) {
        if (block.placed() && !block.done && slot >= block.end()) {
            block.start.reset();
            moved = true;
        }
    }
    if (moved)
        save();
}

std::vector<PlanBlock> DayPlan::scheduled() const
{
    std::vector<PlanBlock> placed;
    std::copy_if(_blocks.begin(), _blocks.end(), std::back_inserter(placed),
                 [](const PlanBlock& block) { return block.placed(); });
    // Blocks with the same start keep their list order. Every block here has a start, so reading
    // it is valid.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlanBlock& a, const PlanBlock& b) { return *a.start < *b.start; });
    return placed;
}

// A finished block that was never placed appears neither here nor in scheduled().
std::vector<PlanBlock> DayPlan::tray() const
{
    std::vector<PlanBlock> waiting;
    std::copy_if(_blocks.begin(), _blocks.end(), std::back_inserter(waiting),
                 [](const PlanBlock& block) { return !block.placed() && !block.done; });
    return waiting;
}

// Counts unfinished blocks, whether placed or still in the tray.
int DayPlan::plannedMinutes() const
{
    int total = 0;
    for (const PlanBlock& block : _blocks) {
        if (!block.done)
            total += block.minutes;
    }
    return total;
}

QString DayPlan::_newId() const
{
    // Microseconds from a clock that counts milliseconds: two blocks added
    // within one millisecond would share an id, so step past any id in use.
    qint64 micros = _clock->nowMs() * 1000;
    QString id = QString::number(micros, 36);
    while (byId(id))
        id = QString::number(++micros, 36);
    return id;
}

// The pointer leads into the vector, so adding or removing a block can invalidate it. Use it at
// once.
PlanBlock* DayPlan::_find(const QString& id)
{
    const auto it = std::find_if(_blocks.begin(), _blocks.end(), [&](const PlanBlock& block) { return block.id == id; });
    return it == _blocks.end() ? nullptr : &*it;
}

int firstSlot(const QDateTime& now)
{
    const int minute = minuteOfDay(now);
    // Rounds down to the half hour: 10:47 is minute 647, less 17 gives 630, which is 10:30.
    return minute - minute % 30;
}

QString dayKey(const QDateTime& time)
{
    // The same text as the certificate's day: year, two-digit month and day.
    return daySlug(time);
}
