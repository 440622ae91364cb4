#pragma once

#include "data/session_row.h"

#include <QString>

#include <vector>

class Journal;

// A session whose clock ran out while the program was not running left
// without passing the quit gate: the program was killed, crashed, or the
// computer went off, and nobody brought it back in time. Each such session
// closed at start still gets its excuse block, saying so.
QString stoppedFromOutsideExcuse(int minutesSat, int minutesLeft);
void logStoppedFromOutside(const Journal& journal, const std::vector<SessionRow>& closed);
