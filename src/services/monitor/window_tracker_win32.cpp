#include "services/monitor/window_tracker.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dwmapi.h>

#include <exception>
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

// Whether a person sees the window as a window of its own, tested in this
// order: the desktop and hidden windows, click-through overlays, tool and
// no-activate windows, untitled owned or caption-less windows, cloaked windows
// (another virtual desktop, a suspended packaged app), and slivers.
bool counts(HWND window, HWND shell)
{
    if (window == shell || !IsWindowVisible(window))
        return false;
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const bool appWindow = (exStyle & WS_EX_APPWINDOW) != 0;
    if ((exStyle & WS_EX_TRANSPARENT) != 0 && (exStyle & WS_EX_LAYERED) != 0 && !appWindow)
        return false;
    if (!appWindow) {
        if ((exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0)
            return false;
        if (GetWindowTextLengthW(window) == 0 &&
            (GetWindow(window, GW_OWNER) != nullptr || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == 0))
            return false;
    }
    DWORD cloaked = 0;
    DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    if (cloaked != 0)
        return false;
    if (!IsIconic(window)) {
        RECT rect;
        if (!GetWindowRect(window, &rect) || rect.right - rect.left < 2 || rect.bottom - rect.top < 2)
            return false;
    }
    return true;
}

class Win32WindowTracker final : public WindowTracker {
  public:
    std::optional<WindowInfo> getActiveWindow() override
    {
        HWND window = GetForegroundWindow();
        if (window == nullptr || window == GetShellWindow())
            return std::nullopt;
        return _describe(window);
    }

    QList<WindowInfo> allWindows() override
    {
        Enumeration enumeration{this, GetShellWindow(), {}};
        EnumWindows(&Win32WindowTracker::_visit, reinterpret_cast<LPARAM>(&enumeration));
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
            if (counts(window, enumeration->shell))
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
};

} // namespace

std::unique_ptr<WindowTracker> createWindowTracker()
{
    return std::make_unique<Win32WindowTracker>();
}

bool nativeWindowsWatchable(const QProcessEnvironment&)
{
    return true;
}

QString unwatchedWindowsText(const QProcessEnvironment&)
{
    return unwatchedWindowsTextFor(QStringLiteral("this desktop"));
}
