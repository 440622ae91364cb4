#pragma once

#include <QString>

#include <optional>

// Which processes came with the desktop session: a dock or a background is
// the desktop's own only when its process is one of them, never because of
// what the window says or the edge of the screen it keeps for itself.
//
// A process belongs to the session when it started before this program's
// first start in this login, or when it is a known panel of a desktop,
// installed where the user cannot write. That first start is recorded in the
// login's runtime folder, so the program restarting (after a crash, an
// update) does not turn windows opened meanwhile into the desktop's.

// Records programProcess's start as the first one, unless one of this boot
// and login is on record already; the first call fixes the answer for the
// rest of the program's run.
void noteProgramStart(qint64 programProcess);

// Whether the process pid, running the program at programPath, belongs to
// the desktop session (noteProgramStart with this process if nobody did).
bool isOfDesktopSession(qint64 pid, const QString& programPath);
