/*
 * Hands each line to the installed sink, or writes it to stderr as UTF-8 when there is none.
 */
#include "core/log.h"

#include <cstdio>

namespace {
LogSink& currentSink()
{
    static LogSink sink;
    return sink;
}
}  // namespace

void logLine(const QString& line)
{
    if (const LogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

LogSink setLogSink(LogSink sink)
{
    // A moved-from function has an unspecified state, so the sink must be assigned right after
    // this.
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
