#pragma once

#include <QtGlobal>

// Whether the process has ended: gone from /proc, or a zombie nobody reaped yet.
bool processEnded(qint64 pid);
