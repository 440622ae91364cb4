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
// login's runtime folder (XDG_RUNTIME_DIR, private to the user and emptied
// at logout), so the program restarting (after a crash, an update) does not
// turn windows opened meanwhile into the desktop's.
class DesktopSession {
  public:
    // programProcess is this run's process; its start goes on record unless
    // one of this boot and login is there already.
    explicit DesktopSession(qint64 programProcess);

    // Whether the process pid, running the program at programPath, came
    // with the desktop session.
    bool includes(qint64 pid, const QString& programPath) const;

  private:
    std::optional<unsigned long long> _firstStart;
};
