#pragma once

#include <QtGlobal>

// Milliseconds since the computer started, sleep included. The user cannot
// set this clock, so the time a session has run is read from it.
qint64 bootClockMs();
