#pragma once

#include <QString>

#include <chrono>

// Time left as "mm:ss" below an hour and "h:mm:ss" from an hour on; minutes
// and seconds always two digits. Negative durations read as zero.
QString clockText(std::chrono::seconds duration);
