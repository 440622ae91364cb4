#include "data/session_facts.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <set>

using Json = nlohmann::ordered_json;

namespace {

QString timeOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

std::set<std::string> keysOf(const QString& json)
{
    std::set<std::string> keys;
    const Json parsed = Json::parse(json.toStdString(), nullptr, false);
    if (parsed.is_object()) {
        for (const auto& [key, value] : parsed.items())
            keys.insert(key);
    }
    return keys;
}

QString listed(const std::set<std::string>& from, const std::set<std::string>& without)
{
    QStringList names;
    for (const std::string& key : from) {
        if (!without.count(key))
            names << QString::fromStdString(key);
    }
    return names.join(QStringLiteral(", "));
}

QString allowedChange(const QString& held, const QString& stored)
{
    const std::set<std::string> before = keysOf(held);
    const std::set<std::string> after = keysOf(stored);
    QStringList parts;
    if (const QString added = listed(after, before); !added.isEmpty())
        parts << QStringLiteral("added ") + added;
    if (const QString removed = listed(before, after); !removed.isEmpty())
        parts << QStringLiteral("removed ") + removed;
    const QString what = QStringLiteral("the allowed list was changed");
    return parts.isEmpty() ? what : what + QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
}

// `what` ends with its verb: "the planned time was", "the passes used were".
template <typename Number>
QString numberChange(const char* what, Number before, Number after, const char* unit)
{
    return QString::fromLatin1(what) + QStringLiteral(" changed from ") + QString::number(before) +
           QStringLiteral(" to ") + QString::number(after) + QString::fromLatin1(unit);
}

} // namespace

QByteArray SessionFacts::toJson() const
{
    Json json = {{"id", id},
                 {"startedMs", startedMs},
                 {"deadlineMs", deadlineMs},
                 {"plannedMinutes", plannedMinutes},
                 {"clockMinutes", clockMinutes},
                 {"pausedSeconds", pausedSeconds},
                 {"pauseStartedMs", pauseStartedMs ? Json(*pauseStartedMs) : Json(nullptr)},
                 {"pauseReason", utf8(pauseReason)},
                 {"allowedJson", utf8(allowedJson)},
                 {"unlocksUsed", unlocksUsed},
                 {"context", utf8(context)},
                 {"why", utf8(why)},
                 {"objectivesJson", utf8(objectivesJson)}};
    return QByteArray::fromStdString(json.dump());
}

std::optional<SessionFacts> SessionFacts::fromJson(const QByteArray& text)
{
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    try {
        SessionFacts facts;
        facts.id = json.at("id").get<qint64>();
        facts.startedMs = json.at("startedMs").get<qint64>();
        facts.deadlineMs = json.at("deadlineMs").get<qint64>();
        facts.plannedMinutes = json.at("plannedMinutes").get<int>();
        facts.clockMinutes = json.at("clockMinutes").get<int>();
        facts.pausedSeconds = json.at("pausedSeconds").get<qint64>();
        if (const Json& pause = json.at("pauseStartedMs"); !pause.is_null())
            facts.pauseStartedMs = pause.get<qint64>();
        facts.pauseReason = QString::fromStdString(json.at("pauseReason").get<std::string>());
        facts.allowedJson = QString::fromStdString(json.at("allowedJson").get<std::string>());
        facts.unlocksUsed = json.at("unlocksUsed").get<int>();
        facts.context = QString::fromStdString(json.at("context").get<std::string>());
        facts.why = QString::fromStdString(json.at("why").get<std::string>());
        facts.objectivesJson = QString::fromStdString(json.at("objectivesJson").get<std::string>());
        if (facts.id <= 0)
            return std::nullopt;
        return facts;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

QStringList SessionFacts::changesIn(const std::optional<SessionRow>& stored, int slackSeconds) const
{
    if (!stored)
        return {QStringLiteral("its row was deleted")};
    const SessionRow& row = *stored;
    const qint64 slackMs = qint64(slackSeconds) * 1000;
    QStringList changes;
    if (row.endedAt)
        changes << QStringLiteral("it was marked as ended");
    if (const qint64 started = row.startedAt.toMSecsSinceEpoch(); std::llabs(started - startedMs) >= 1000)
        changes << QStringLiteral("the start was moved from ") + timeOf(startedMs) + QStringLiteral(" to ") +
                       timeOf(started);
    if (!row.deadline)
        changes << QStringLiteral("the end was removed");
    else if (const qint64 end = row.deadline->toMSecsSinceEpoch(); std::llabs(end - deadlineMs) >= slackMs)
        changes << QStringLiteral("the end was moved from ") + timeOf(deadlineMs) + QStringLiteral(" to ") + timeOf(end);
    if (row.plannedMinutes != plannedMinutes)
        changes << numberChange("the planned time was", plannedMinutes, row.plannedMinutes, " min");
    if (row.clockMinutes != clockMinutes)
        changes << numberChange("the clock's length was", clockMinutes, row.clockMinutes, " min");
    if (std::llabs(row.pausedSeconds - pausedSeconds) >= slackSeconds)
        changes << numberChange("the paused time was", pausedSeconds, row.pausedSeconds, " s");
    if (row.pauseStartedAt.has_value() != pauseStartedMs.has_value())
        changes << (pauseStartedMs ? QStringLiteral("the pause was ended") : QStringLiteral("a pause was added"));
    if (row.allowedJson != allowedJson)
        changes << allowedChange(allowedJson, row.allowedJson);
    if (row.unlocksUsed != unlocksUsed)
        changes << numberChange("the passes used were", unlocksUsed, row.unlocksUsed, "");
    if (row.context != context)
        changes << QStringLiteral("the subject was changed");
    return changes;
}

SessionRow SessionFacts::overwrite(const std::optional<SessionRow>& stored) const
{
    SessionRow row = stored.value_or(SessionRow{});
    row.id = id;
    row.startedAt = QDateTime::fromMSecsSinceEpoch(startedMs);
    row.endedAt.reset();
    row.deadline = QDateTime::fromMSecsSinceEpoch(deadlineMs);
    row.plannedMinutes = plannedMinutes;
    row.clockMinutes = clockMinutes;
    row.pausedSeconds = pausedSeconds;
    row.pauseStartedAt.reset();
    if (pauseStartedMs)
        row.pauseStartedAt = QDateTime::fromMSecsSinceEpoch(*pauseStartedMs);
    row.pauseReason = pauseReason;
    row.allowedJson = allowedJson;
    row.unlocksUsed = unlocksUsed;
    row.context = context;
    row.why = why;
    row.objectivesJson = objectivesJson;
    return row;
}

bool SessionFacts::ranOutBy(const QDateTime& now) const
{
    return !pauseStartedMs && now.toMSecsSinceEpoch() >= deadlineMs;
}

QString recordChangedText(const QStringList& changes)
{
    return QStringLiteral("The session's record was changed while it was locked: ") +
           changes.join(QStringLiteral("; ")) + QLatin1Char('.');
}
