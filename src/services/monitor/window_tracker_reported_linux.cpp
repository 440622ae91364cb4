#include "services/monitor/window_tracker_reported_linux.h"

#include "services/monitor/window_tracker_backends.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

ReportedWindows::ReportedWindows() : _session(getpid()) {}

QList<WindowInfo> ReportedWindows::windows(WindowRule::Time now)
{
    QList<WindowInfo> listed;
    for (const Reported& reported : _reported)
        if (!reported.elsewhere && _rule.listed(reported.window.handle, reported.traits, now))
            listed.append(reported.window);
    _rule.endPass();
    return listed;
}

std::optional<WindowInfo> ReportedWindows::active() const
{
    if (!_active || _active->elsewhere || belongsToDesktop(_active->traits))
        return std::nullopt;
    return _active->window;
}

const WindowInfo* ReportedWindows::find(WindowHandle handle) const
{
    const auto known = std::ranges::find(_reported, handle, [](const Reported& reported) { return reported.window.handle; });
    return known == _reported.end() ? nullptr : &known->window;
}

ReportedWindows::Program ReportedWindows::_programOf(const Entry& entry) const
{
    const auto known = _programs.find(entry.window.handle);
    if (known != _programs.end() && known->second.pid == entry.pid)
        return known->second;
    Program program{entry.pid, processProgram(entry.pid), false};
    program.ofDesktopSession = entry.claimsDesktopPart && _session.includes(entry.pid, program.program.path);
    return program;
}

void ReportedWindows::take(std::vector<Entry> entries)
{
    _lossLogged = false;
    _reported.clear();
    _active.reset();
    std::unordered_map<WindowHandle, Program> programs;
    for (Entry& entry : entries) {
        Program program = _programOf(entry);
        Reported reported{std::move(entry.window), {}, entry.elsewhere};
        reported.window.path = program.program.path;
        reported.window.process = program.program.process;
        reported.window.script = program.program.script;
        WindowTraits& traits = reported.traits;
        traits.minimized = reported.window.minimized;
        traits.width = reported.window.minimized ? 0 : entry.width;
        traits.height = reported.window.minimized ? 0 : entry.height;
        traits.system = entry.system;
        traits.claimsDesktopPart = entry.claimsDesktopPart;
        traits.startedBeforeProgram = program.ofDesktopSession;
        traits.presence = static_cast<quint64>(entry.pid > 0 ? entry.pid : 0);
        programs.emplace(reported.window.handle, std::move(program));
        if (entry.active)
            _active = reported;
        _reported.push_back(std::move(reported));
    }
    _programs = std::move(programs);
}

void ReportedWindows::lose(const QString& why)
{
    _reported.clear();
    _active.reset();
    _programs.clear();
    if (_lossLogged)
        return;
    _lossLogged = true;
    logWindowsUnwatched(why);
}
