/*
 * Decodes two stored JSON texts without exceptions: text that does not parse becomes a discarded
 * value, fails the array test and gives the same default as any other non-array.
 */
#include "data/finish_line_json.h"

#include <nlohmann/json.hpp>

QStringList decodeObjectives(const QString& text)
{
    QStringList objectives;
    const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_array())
        return objectives;
    for (const auto& entry : json) {
        if (entry.is_string() && objectives.size() < maxFinishLineItems)
            objectives.append(QString::fromStdString(entry.get<std::string>()));
    }
    return objectives;
}

std::vector<bool> decodeResults(const QString& text, qsizetype count)
{
    std::vector<bool> results(size_t(count), false);
    const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_array())
        return results;
    size_t i = 0;
    for (const auto& entry : json) {
        if (!entry.is_boolean())
            continue;
        if (i >= results.size())
            break;
        // Entries no stored answer reaches keep their initial false: "[true]" with a count of 3
        // gives true, false, false.
        results[i++] = entry.get<bool>();
    }
    return results;
}
