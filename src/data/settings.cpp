#include "data/settings.h"

#include "core/log.h"
#include "data/store.h"

#include <algorithm>

std::optional<QString> Settings::read(const QString& key)
{
    auto it = _cache.constFind(key);
    if (it != _cache.constEnd())
        return *it;
    // An absent key is cached as an empty optional, so asking for it again does not query the
    // store.
    std::optional<QString> value = _store.getSetting(key);
    _cache.insert(key, value);
    return value;
}

bool Settings::readBool(const QString& key)
{
    const auto value = read(key);
    return !value || *value == QLatin1String("1");
}

int Settings::readInt(const QString& key, int fallback)
{
    const auto value = read(key);
    if (!value)
        return fallback;
    bool ok = false;
    const int parsed = value->trimmed().toInt(&ok);
    // Text that is no whole number, or too large for an int, gives the fallback.
    return ok ? parsed : fallback;
}

int Settings::readInt(const QString& key, int fallback, int lowest, int highest)
{
    // The fallback is clamped too.
    return std::clamp(readInt(key, fallback), lowest, highest);
}

QString Settings::readText(const QString& key)
{
    return read(key).value_or(QString());
}

bool Settings::set(const QString& key, const QString& value)
{
    try {
        _store.setSetting(key, value);
    } catch (const StoreError& error) {
        logLine(QStringLiteral("[Settings] could not save ") + key + QStringLiteral(": ") +
                QString::fromUtf8(error.what()));
        return false;
    }
    _cache.insert(key, value);
    return true;
}

bool Settings::setAnchorMinutes(int minutes)
{
    return setInt(QStringLiteral("anchor_minutes"), std::clamp(minutes, minAnchorMinutes, maxAnchorMinutes));
}

QString Settings::themeChoice()
{
    const QString choice = readText(QStringLiteral("theme"));
    if (choice == QLatin1String("dark") || choice == QLatin1String("light"))
        return choice;
    return QStringLiteral("desktop");
}
