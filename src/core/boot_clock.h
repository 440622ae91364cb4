#pragma once

#include <QtGlobal>

// The two clocks as the kernel keeps them. On Linux they are read through the
// system call itself, not libc's clock_gettime: a library preloaded into the
// program (a time faker) replaces that function, never the kernel's answer.

// Milliseconds since the computer started, sleep included. The user cannot
// set this clock, so the time a session has run is read from it.
qint64 bootClockMs();
// Milliseconds since the Unix epoch on the wall clock, which the user can set.
qint64 wallClockMs();
