#pragma once

#include <QDBusConnection>
#include <QString>

// Shows a desktop notification titled "Session done" from "Quorvel". Failures,
// immediate or later, become the console line "notify failed: " + the error.
void notify(const QString& text);
void notify(const QString& text, QDBusConnection bus);
