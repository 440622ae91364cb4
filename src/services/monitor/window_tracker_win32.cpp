#include "services/monitor/window_tracker.h"

#include "services/monitor/window_tracker_rule.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dwmapi.h>

#include <chrono>
#include <exception>
#include <optional>
#include <unordered_map>

namespace {

constexpr int titleCapacity = 512;
constexpr DWORD pathCapacity = 260;
// Frames whose packaged app was seen; more than this many means most of them
// are long gone, so the memory starts again.
constexpr std::size_t frameHostBound = 256;

HWND toHwnd(WindowHandle handle)
{
    return reinterpret_cast<HWND>(static_cast<quintptr>(handle));
}

WindowHandle toHandle(HWND window)
{
    return reinterpret_cast<quintptr>(window);
}

DWORD processIdOf(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

// Full path of a process's program; empty when the process cannot be opened
// (another user's, or already ended) or does not say.
QString processPath(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return {};
    wchar_t buffer[pathCapacity];
    DWORD size = pathCapacity;
    const BOOL found = QueryFullProcessImageNameW(process, 0, buffer, &size);
    CloseHandle(process);
    return found ? QString::fromWCharArray(buffer, static_cast<qsizetype>(size)) : QString();
}

// When a process was started; none when it cannot be opened.
std::optional<ULONGLONG> processStart(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return std::nullopt;
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    const BOOL known = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    if (!known)
        return std::nullopt;
    return (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// Tool, no-activate and click-through windows are what taskbars, docks and
// desktop widgets are made of, and also what a program hiding a window of
// its own would choose. Whether the taskbar and such keep an edge of the
// screen cannot be asked of the system, so only their start with the
// desktop session tells them apart.
bool claimsDesktopPart(LONG_PTR exStyle)
{
    const bool clickThrough = (exStyle & WS_EX_TRANSPARENT) != 0 && (exStyle & WS_EX_LAYERED) != 0;
    return clickThrough || (exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0;
}

class Win32WindowTracker final : public WindowTracker {
  public:
    explicit Win32WindowTracker(DWORD programProcess) : _programStart(processStart(programProcess)) {}

    // The system's choice of front window is judged at once, however small
    // or new: only the desktop's own windows are not.
    std::optional<WindowInfo> getActiveWindow() override
    {
        HWND window = GetForegroundWindow();
        if (window == nullptr || belongsToDesktop(_traits(window, GetShellWindow())))
            return std::nullopt;
        return _describe(window);
    }

    QList<WindowInfo> allWindows() override
    {
        Enumeration enumeration{this, GetShellWindow(), std::chrono::steady_clock::now(), {}};
        EnumWindows(&Win32WindowTracker::_visit, reinterpret_cast<LPARAM>(&enumeration));
        _rule.endPass();
        return enumeration.windows;
    }

    void minimize(WindowHandle handle) override { ShowWindow(toHwnd(handle), SW_MINIMIZE); }

    void restore(WindowHandle handle) override
    {
        HWND window = toHwnd(handle);
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }

  private:
    struct Enumeration {
        Win32WindowTracker* tracker;
        HWND shell;
        WindowRule::Time now;
        QList<WindowInfo> windows;
    };

    struct InnerSearch {
        DWORD frameProcessId;
        DWORD innerProcessId;
    };

    // Runs to the end of the enumeration in every case; an exception must not
    // cross the system's frames, so a window that cannot be described is left out.
    static BOOL CALLBACK _visit(HWND window, LPARAM context)
    {
        auto* enumeration = reinterpret_cast<Enumeration*>(context);
        try {
            if (enumeration->tracker->_counts(window, *enumeration))
                enumeration->windows.append(enumeration->tracker->_describe(window));
        } catch (const std::exception&) {
        }
        return TRUE;
    }

    static BOOL CALLBACK _findInner(HWND child, LPARAM context)
    {
        auto* search = reinterpret_cast<InnerSearch*>(context);
        const DWORD processId = processIdOf(child);
        if (processId != search->frameProcessId) {
            search->innerProcessId = processId;
            return FALSE;
        }
        return TRUE;
    }

    WindowTraits _traits(HWND window, HWND shell) const
    {
        WindowTraits traits;
        traits.system = window == shell;
        traits.minimized = IsIconic(window) != FALSE;
        RECT rect;
        if (!traits.minimized && GetWindowRect(window, &rect)) {
            traits.width = rect.right - rect.left;
            traits.height = rect.bottom - rect.top;
        }
        traits.presence = processIdOf(window);
        traits.claimsDesktopPart = claimsDesktopPart(GetWindowLongPtrW(window, GWL_EXSTYLE));
        if (traits.claimsDesktopPart) {
            const std::optional<ULONGLONG> started = processStart(processIdOf(window));
            traits.startedBeforeProgram = started && _programStart && *started < *_programStart;
        }
        return traits;
    }

    // Hidden windows and windows on another virtual desktop (or of a
    // suspended packaged app: cloaked) are not on screen; the others follow
    // the rule every tracker shares.
    bool _counts(HWND window, const Enumeration& enumeration)
    {
        if (!IsWindowVisible(window))
            return false;
        DWORD cloaked = 0;
        DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
        if (cloaked != 0)
            return false;
        return _rule.listed(toHandle(window), _traits(window, enumeration.shell), enumeration.now);
    }

    WindowInfo _describe(HWND window)
    {
        WindowInfo info;
        info.handle = toHandle(window);
        wchar_t title[titleCapacity];
        const int length = GetWindowTextW(window, title, titleCapacity);
        info.title = QString::fromWCharArray(title, length > 0 ? length : 0).trimmed();

        const DWORD processId = processIdOf(window);
        info.path = processPath(processId);
        // A packaged app runs in its own process inside a frame owned by the
        // frame host; the app, not the frame host, is the program the user sees.
        if (info.path.toLower().endsWith(QStringLiteral("\\applicationframehost.exe"))) {
            if (const std::optional<DWORD> inner = _storeAppInside(window, processId)) {
                const QString innerPath = processPath(*inner);
                if (innerPath.isEmpty())
                    _frameHostApps.erase(window);
                else
                    info.path = innerPath;
            }
        }
        info.process = programFileName(info.path, QLatin1Char('\\'));
        info.minimized = IsIconic(window) != FALSE;
        return info;
    }

    // The process of the app inside a frame-host window: the first child window
    // of another process, remembered per frame because a suspended or
    // minimised app has no such child; otherwise what was remembered.
    std::optional<DWORD> _storeAppInside(HWND frame, DWORD frameProcessId)
    {
        InnerSearch search{frameProcessId, 0};
        EnumChildWindows(frame, &Win32WindowTracker::_findInner, reinterpret_cast<LPARAM>(&search));
        if (search.innerProcessId != 0) {
            if (_frameHostApps.size() > frameHostBound)
                _frameHostApps.clear();
            _frameHostApps[frame] = search.innerProcessId;
            return search.innerProcessId;
        }
        const auto remembered = _frameHostApps.find(frame);
        if (remembered == _frameHostApps.end())
            return std::nullopt;
        return remembered->second;
    }

    std::unordered_map<HWND, DWORD> _frameHostApps;
    // When this program started, for telling the desktop session's taskbar
    // and widgets from windows that only look like them.
    const std::optional<ULONGLONG> _programStart;
    WindowRule _rule;
};

} // namespace

std::unique_ptr<WindowTracker> createWindowTracker(std::optional<qint64> programProcess)
{
    return std::make_unique<Win32WindowTracker>(
        static_cast<DWORD>(programProcess.value_or(static_cast<qint64>(GetCurrentProcessId()))));
}

bool nativeWindowsWatchable(const QProcessEnvironment&)
{
    return true;
}

QString unwatchedWindowsText(const QProcessEnvironment&)
{
    return unwatchedWindowsTextFor(QStringLiteral("this desktop"));
}
