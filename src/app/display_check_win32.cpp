#include "app/display_check.h"

#include <QString>

// A Windows desktop always has a display.
QString missingDisplay(const CommandLineReading&)
{
    return {};
}
