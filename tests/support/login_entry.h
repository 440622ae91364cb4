#pragma once

#include <QString>

// The entry that starts the program at the next login, read the way the
// desktop reads it: Linux, the XDG autostart file under `home`'s config
// folder; Windows, the user's Run value (`home` plays no part there).
struct LoginEntry {
    static bool exists(const QString& home);
    // The program the entry starts (its one quoted argument), or empty.
    static QString program(const QString& home);
};
