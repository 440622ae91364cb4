#pragma once

#include <QString>

#include <optional>

class Settings;

// What Quorvel changed on the notification server, written before the change
// so that a crash cannot lose the user's own value.
struct QuietRecord {
    QString kind;
    QString before;
    QString value;
};

std::optional<QuietRecord> loadQuietRecord(Settings& settings);
// False when the store did not take it all; then nothing may be changed.
bool saveQuietRecord(Settings& settings, const QuietRecord& record);
void clearQuietRecord(Settings& settings);
