#pragma once

#include <QtGlobal>

// Whole-process figures read from /proc, for the plain benchmark programs.
double cpuSeconds(qint64 pid);  // user + system
double residentMb(qint64 pid);
// Average CPU share of one core over `seconds`, the event loop running meanwhile.
double cpuShare(qint64 pid, int seconds);
