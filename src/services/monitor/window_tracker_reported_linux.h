#pragma once

#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_process_linux.h"

#include <QList>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

// The windows as a desktop that reports them on its own (sway, KWin, GNOME
// Shell) listed them last: the guard's ticks read this copy, so a tick on a
// desktop where nothing happened costs nothing on the wire.
class ReportedWindows {
  public:
    // One window as the desktop reported it; its program comes from the process.
    struct Entry {
        WindowInfo window;
        qint64 pid = 0;
        // The one in front.
        bool active = false;
    };

    const QList<WindowInfo>& windows() const { return _windows; }
    const std::optional<WindowInfo>& active() const { return _active; }

    // Takes the desktop's new list, front to back. A window listed before
    // with the same process keeps the program found then.
    void take(std::vector<Entry> entries);
    // The watch is gone: nothing is listed until a list comes again, and why
    // is logged once.
    void lose(const QString& why);

  private:
    struct Program {
        qint64 pid = 0;
        ProcessProgram program;
    };

    QList<WindowInfo> _windows;
    std::optional<WindowInfo> _active;
    std::unordered_map<WindowHandle, Program> _programs;
    bool _lossLogged = false;
};
