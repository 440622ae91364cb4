/*
 * Keeps the captured lines and the sink it displaced; copying is deleted because the installed
 * sink holds a pointer to this very object.
 */
#pragma once

#include "core/log.h"

#include <QStringList>

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return _lines; }
    bool contains(const QString& fragment) const;
    void clear() { _lines.clear(); }

private:
    QStringList _lines;
    LogSink _previous;
};
