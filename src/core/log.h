#pragma once

#include <QString>

#include <functional>

// Failures of outside facilities become one console line each, with the
// caller's own prefix ("[Extension] ", "notify failed: " …).
void logLine(const QString& line);

// Tests read what was logged by installing a sink; an empty sink restores the
// console. Returns the sink that was installed before.
using LogSink = std::function<void(const QString&)>;
LogSink setLogSink(LogSink sink);
