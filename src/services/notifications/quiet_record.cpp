#include "services/notifications/quiet_record.h"

#include "data/settings.h"

std::optional<QuietRecord> loadQuietRecord(Settings& settings)
{
    const QString kind = settings.quietedKind();
    if (kind.isEmpty())
        return std::nullopt;
    return QuietRecord{kind, settings.quietedBefore(), settings.quietedValue()};
}

bool saveQuietRecord(Settings& settings, const QuietRecord& record)
{
    // The kind marks the record as whole, so it goes in last.
    return settings.setQuietedBefore(record.before) && settings.setQuietedValue(record.value) &&
           settings.setQuietedKind(record.kind);
}

void clearQuietRecord(Settings& settings)
{
    settings.setQuietedKind(QString());
}
