#pragma once

#include <QDBusConnection>
#include <QString>

// Shows a desktop notification titled "Session done" from "Quorvel". Failures,
// immediate or later, become the console line "notify failed: " + the error.
void notify(const QString& text);
void notify(const QString& text, QDBusConnection bus);
// Critical gets through a server Quorvel keeps quiet; as such servers may
// never expire a critical notification, it is closed after `criticalShownMs`.
constexpr int criticalShownMs = 30000;
void notify(const QString& text, QDBusConnection bus, bool critical, int shownMs = criticalShownMs);
