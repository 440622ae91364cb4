#include "app/display_check.h"

#include <QString>

// A Windows desktop always has a display; Qt's start there needs no watch.
QString missingDisplay(const CommandLineReading&)
{
    return {};
}

QtStartWatch::QtStartWatch() = default;
QtStartWatch::~QtStartWatch() = default;
