#include "services/monitor/window_tracker_reported_linux.h"

#include "services/monitor/window_tracker_backends.h"

#include <utility>

void ReportedWindows::take(std::vector<Entry> entries)
{
    _lossLogged = false;
    _windows.clear();
    _active.reset();
    std::unordered_map<WindowHandle, Program> programs;
    for (Entry& entry : entries) {
        WindowInfo& window = entry.window;
        const auto known = _programs.find(window.handle);
        Program program = known != _programs.end() && known->second.pid == entry.pid
                              ? known->second
                              : Program{entry.pid, processProgram(entry.pid)};
        window.path = program.program.path;
        window.process = program.program.process;
        programs.emplace(window.handle, std::move(program));
        if (entry.active)
            _active = window;
        _windows.append(std::move(window));
    }
    _programs = std::move(programs);
}

void ReportedWindows::lose(const QString& why)
{
    _windows.clear();
    _active.reset();
    _programs.clear();
    if (_lossLogged)
        return;
    _lossLogged = true;
    logWindowsUnwatched(why);
}
