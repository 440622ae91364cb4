/*
 * Turns the record of an ended session into JSON text and back, and names the path where that text
 * is kept. Writing puts down each top-level key, with null for an optional that is not set.
 * Reading goes through small helpers that take a value only when it has the expected JSON type.
 * The end instant, the step count and the day decide whether reading succeeds; other missing or
 * mistyped keys fall back to empty, zero, false or unset. Both directions spell out the keys
 * separately, so a renamed key must change in both.
 */
#include "services/session/session_end.h"

#include <QDir>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString textAt(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Only JSON integers pass: 5 is taken, while 5.0 and "5" give nothing, so a fraction is never cut
// down silently.
std::optional<qint64> numberAt(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

bool flagAt(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

// Instants travel as milliseconds since the epoch, which keeps the text independent of the time
// zone; instantAt gives the same moment back in local time.
Json instant(const std::optional<QDateTime>& at)
{
    return at ? Json(at->toMSecsSinceEpoch()) : Json(nullptr);
}

std::optional<QDateTime> instantAt(const Json& json, const char* key)
{
    const std::optional<qint64> ms = numberAt(json, key);
    return ms ? std::optional(QDateTime::fromMSecsSinceEpoch(*ms)) : std::nullopt;
}

} // namespace

QString SessionEnd::pathIn(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(fileName));
}

QByteArray SessionEnd::toJson() const
{
    Json json;
    json["session_id"] = sessionId ? Json(*sessionId) : Json(nullptr);
    json["what"] = utf8(what);
    json["why"] = utf8(why);
    json["block"] = utf8(block);
    json["finished"] = finished;
    json["halved"] = halved;
    json["planned_minutes"] = plannedMinutes;
    json["clock_minutes"] = clockMinutes;
    json["started_ms"] = instant(startedAt);
    json["ended_ms"] = endedAt.toMSecsSinceEpoch();
    // Kept as its own ISO date and not worked out from ended_ms on reading, so the day chosen at
    // the end survives a restart in another time zone.
    json["day"] = utf8(day.toString(Qt::ISODate));
    json["paused_seconds"] = pausedSeconds;
    json["away_seconds"] = awaySeconds;
    json["phone_events"] = phoneEvents;
    json["unlocks_used"] = unlocksUsed;
    json["excuse"] = excuse ? Json(utf8(*excuse)) : Json(nullptr);
    json["row_behind"] = rowBehind;
    json["deadline_ms"] = instant(deadline);
    json["pause_reason"] = utf8(pauseReason);
    // The texts are told apart only by position, so this order must stay the one in which the
    // array was filled.
    json["lists"] = lists ? Json::array({utf8((*lists)[0]), utf8((*lists)[1]), utf8((*lists)[2])}) : Json(nullptr);
    if (certificate) {
        json["certificate"] = Json{{"signed_ms", certificate->date.toMSecsSinceEpoch()},
                                   {"anchor_minutes", certificate->anchorMinutes},
                                   {"minutes", certificate->minutes},
                                   {"sessions", certificate->sessions},
                                   {"last_what", utf8(certificate->lastWhat)}};
    } else {
        json["certificate"] = nullptr;
    }
    json["steps_done"] = stepsDone;
    // Typed text may hold what UTF-8 cannot: replaced rather than lost with the whole end.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<SessionEnd> SessionEnd::fromJson(const QByteArray& text)
{
    // With exceptions turned off, broken text yields a discarded value. That is not an object, so
    // the next test turns it away together with arrays and bare values.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    // These three have no harmless default: a step count guessed as 0, for instance, would make
    // steps already written look undone. An empty or malformed day gives an invalid date and is
    // refused too.
    const std::optional<QDateTime> ended = instantAt(json, "ended_ms");
    const std::optional<qint64> steps = numberAt(json, "steps_done");
    const QDate day = QDate::fromString(textAt(json, "day"), Qt::ISODate);
    if (!ended || !steps || !day.isValid())
        return std::nullopt;

    SessionEnd end;
    end.sessionId = numberAt(json, "session_id");
    end.what = textAt(json, "what");
    end.why = textAt(json, "why");
    end.block = textAt(json, "block");
    end.finished = flagAt(json, "finished");
    end.halved = flagAt(json, "halved");
    end.plannedMinutes = int(numberAt(json, "planned_minutes").value_or(0));
    end.clockMinutes = int(numberAt(json, "clock_minutes").value_or(0));
    end.startedAt = instantAt(json, "started_ms");
    end.endedAt = *ended;
    end.day = day;
    end.pausedSeconds = numberAt(json, "paused_seconds").value_or(0);
    end.awaySeconds = numberAt(json, "away_seconds").value_or(0);
    end.phoneEvents = int(numberAt(json, "phone_events").value_or(0));
    end.unlocksUsed = int(numberAt(json, "unlocks_used").value_or(0));
    // Null means no excuse was recorded, while an empty string is one that is set but blank.
    // textAt alone would return the same empty text for both.
    if (const auto excuse = json.find("excuse"); excuse != json.end() && excuse->is_string())
        end.excuse = textAt(json, "excuse");
    end.rowBehind = flagAt(json, "row_behind");
    end.deadline = instantAt(json, "deadline_ms");
    end.pauseReason = textAt(json, "pause_reason");
    // An array of two or four leaves the lists unset. In an array of three, an entry that is not a
    // string becomes empty text, so the others keep their positions.
    if (const auto lists = json.find("lists"); lists != json.end() && lists->is_array() && lists->size() == 3) {
        std::array<QString, 3> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = (*lists)[i].is_string() ? QString::fromStdString((*lists)[i].get<std::string>()) : QString();
        end.lists = texts;
    }
    if (const auto signedOne = json.find("certificate"); signedOne != json.end() && signedOne->is_object()) {
        const std::optional<QDateTime> at = instantAt(*signedOne, "signed_ms");
        // A certificate counts only with its signing instant. Without it the certificate stays
        // unset, even if its other values could be read.
        if (at) {
            end.certificate =
                Certificate{*at, int(numberAt(*signedOne, "anchor_minutes").value_or(0)),
                            int(numberAt(*signedOne, "minutes").value_or(0)),
                            int(numberAt(*signedOne, "sessions").value_or(0)), textAt(*signedOne, "last_what")};
        }
    }
    end.stepsDone = int(*steps);
    return end;
}
