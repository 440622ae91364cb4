#pragma once

#include "core/log.h"

#include <QString>

// One console line of the add-on link, with the link's prefix.
inline void linkLog(const QString& text)
{
    logLine(QStringLiteral("[Extension] ") + text);
}
