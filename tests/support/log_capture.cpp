/*
 * Installs its own sink and later puts back the one it displaced, so nested captures must end in
 * reverse order.
 */
#include "support/log_capture.h"

LogCapture::LogCapture()
{
    _previous = setLogSink([this](const QString& line) { _lines.append(line); });
}

LogCapture::~LogCapture()
{
    setLogSink(std::move(_previous));
}

bool LogCapture::contains(const QString& fragment) const
{
    for (const QString& line : _lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}
