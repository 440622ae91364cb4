#include "services/monitor/window_tracker_backends.h"

#include "core/log.h"
#include "services/monitor/window_tracker_reader_x11.h"
#include "services/monitor/window_tracker_rule.h"
#include "services/monitor/window_tracker_session_linux.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <QList>
#include <QProcessEnvironment>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The X11 view of the desktop through the window manager's EWMH/ICCCM
// properties. What was read is kept, and the server's events say what to
// read again: a tick when nothing changed sends the server nothing. When
// the window lists may have changed, everything is read in one pass: the
// root's properties, then every window's requests sent together and their
// replies read in order.
//
// What a window says of itself is never what hides it from the guard:
// whether it is listed at all follows the rule every tracker shares
// (window_tracker_rule.h), run on every tick on what was read. Windows that
// bypass the window manager (override-redirect) are seen the same way.

namespace {

// Longest read of the stacking list, in 32-bit units.
constexpr uint32_t listLength = 1 << 16;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t onAllDesktops = 0xFFFFFFFF;
// A window's own changes: its properties, size, showing and going.
constexpr uint32_t windowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

class X11WindowTracker final : public WindowTracker {
  public:
    explicit X11WindowTracker(uint32_t programProcess) : _reader(programProcess) {}

    std::optional<WindowInfo> getActiveWindow() override;
    QList<WindowInfo> allWindows() override;
    void minimize(WindowHandle handle) override;
    void restore(WindowHandle handle) override;

  private:
    bool _catchUp();
    void _readAll();
    void _readAgain(const X11Changes& changes);
    void _readInto(std::vector<X11WindowReader::Requests>& pending);
    const X11Observation* _seen(xcb_window_t window) const;
    bool _counts(xcb_window_t window, const X11Observation& seen, WindowRule::Time now);
    void _noteShownUnmanaged(std::vector<xcb_window_t> shown);

    X11WindowReader _reader;
    WindowRule _rule;
    // What the last read found: the unmanaged windows front to back, the
    // managed ones bottom up, and what each showed.
    std::vector<xcb_window_t> _unmanaged;
    std::vector<uint32_t> _bottomUp;
    std::optional<uint32_t> _currentDesktop;
    xcb_window_t _active = XCB_WINDOW_NONE;
    std::unordered_map<xcb_window_t, X11Observation> _observed;
    // The unmanaged windows, and those inside other clients' windows, shown
    // in the last pass.
    std::vector<xcb_window_t> _shownUnmanaged;
    // The windows found inside other clients' windows in the last read.
    std::vector<xcb_window_t> _inside;
    // The windows taken off the screen so far (said once each in the log).
    std::unordered_set<xcb_window_t> _takenOff;
};

// A large unmanaged window lies over every managed one (the window manager
// never raises a frame above it), so it is the one in front.
std::optional<WindowInfo> X11WindowTracker::getActiveWindow()
{
    if (!_catchUp())
        return std::nullopt;
    // The unmanaged window in front is one the last full pass listed: this
    // look between passes does not start anyone's time on screen.
    const WindowRule::Time now = std::chrono::steady_clock::now();
    std::optional<WindowInfo> front;
    std::vector<xcb_window_t> shown;
    for (const xcb_window_t window : _unmanaged) {
        const X11Observation* seen = _seen(window);
        if (seen != nullptr && _rule.wouldList(window, seen->traits(), now)) {
            shown.push_back(window);
            if (!front)
                front = seen->describe(window);
        }
    }
    _noteShownUnmanaged(std::move(shown));
    // The window manager's choice of front window is judged at once, however
    // small or new: only the desktop's own windows are not.
    if (front || _active == XCB_WINDOW_NONE || _active == _reader.root())
        return front;
    if (const X11Observation* seen = _seen(_active))
        return belongsToDesktop(seen->traits()) ? std::nullopt : std::optional(seen->describe(_active));
    // Not one of the windows watched: asked for each time.
    const X11WindowReader::Requests requests = _reader.ask(_active);
    const std::optional<X11Observation> seen = _reader.read(requests);
    _reader.finishCall();
    if (seen && !belongsToDesktop(seen->traits()))
        front = seen->describe(_active);
    return front;
}

// Unmanaged windows come first: they lie over the managed ones.
QList<WindowInfo> X11WindowTracker::allWindows()
{
    if (!_catchUp())
        return {};
    // Windows of other clients inside managed ones lie over their host, and
    // the window manager knows nothing of them either.
    std::vector<xcb_window_t> order = _unmanaged;
    order.insert(order.end(), _inside.begin(), _inside.end());
    const std::size_t unmanagedOrInside = order.size();
    order.insert(order.end(), _bottomUp.rbegin(), _bottomUp.rend());

    const WindowRule::Time now = std::chrono::steady_clock::now();
    QList<WindowInfo> windows;
    std::vector<xcb_window_t> shown;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const X11Observation* seen = _seen(order[i]);
        // Only the window manager minimises: an unmanaged window no longer
        // shown has been taken down since the tree was read.
        const bool unmanagedGone = i < unmanagedOrInside && seen != nullptr && seen->appearance.minimized;
        if (seen == nullptr || unmanagedGone || !_counts(order[i], *seen, now))
            continue;
        windows.append(seen->describe(order[i]));
        if (i < unmanagedOrInside)
            shown.push_back(order[i]);
    }
    _rule.endPass();
    _noteShownUnmanaged(std::move(shown));
    return windows;
}

// Brings what was read up to date with the server's events; false once no
// server answers.
bool X11WindowTracker::_catchUp()
{
    if (!_reader.connected())
        return false;
    const X11Changes changes = _reader.takeChanges();
    if (changes.structure)
        _readAll();
    else if (changes.any())
        _readAgain(changes);
    _reader.finishCall();
    if (_reader.connected())
        return true;
    _observed.clear();
    return false;
}

void X11WindowTracker::_readAll()
{
    const X11Atoms& atoms = _reader.atoms();
    const xcb_get_property_cookie_t stackingCookie =
        _reader.askRoot(atoms.clientListStacking, XCB_ATOM_WINDOW, listLength);
    const xcb_get_property_cookie_t desktopCookie = _reader.askRoot(atoms.currentDesktop, XCB_ATOM_CARDINAL, 1);
    const xcb_get_property_cookie_t activeCookie = _reader.askRoot(atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    const X11WindowReader::TreeRequests tree = _reader.askTree();
    const XcbProperty stacking = _reader.property(stackingCookie);
    _currentDesktop = _reader.property(desktopCookie).first();
    _active = _reader.property(activeCookie).first().value_or(XCB_WINDOW_NONE);
    _unmanaged = _reader.readTree(tree);
    // The stacking list runs from the bottom up.
    const std::span<const uint32_t> bottomUp = stacking.items();
    _bottomUp.assign(bottomUp.begin(), bottomUp.end());
    _inside = _reader.foreignChildren(bottomUp);

    std::vector<xcb_window_t> unmanagedOrInside = _unmanaged;
    unmanagedOrInside.insert(unmanagedOrInside.end(), _inside.begin(), _inside.end());
    _reader.keepOnly(bottomUp, unmanagedOrInside);
    _observed.clear();
    std::vector<X11WindowReader::Requests> pending;
    pending.reserve(unmanagedOrInside.size() + bottomUp.size());
    for (const xcb_window_t window : unmanagedOrInside) {
        _reader.watch(window, windowEvents);
        pending.push_back(_reader.ask(window));
    }
    for (const uint32_t window : bottomUp) {
        _reader.watch(window, windowEvents);
        pending.push_back(_reader.ask(window));
    }
    _readInto(pending);
}

void X11WindowTracker::_readAgain(const X11Changes& changes)
{
    std::optional<xcb_get_property_cookie_t> activeCookie;
    if (changes.active)
        activeCookie = _reader.askRoot(_reader.atoms().activeWindow, XCB_ATOM_WINDOW, 1);
    std::vector<X11WindowReader::Requests> pending;
    for (const xcb_window_t window : changes.windows)
        if (_observed.contains(window))
            pending.push_back(_reader.ask(window));
    if (activeCookie)
        _active = _reader.property(*activeCookie).first().value_or(XCB_WINDOW_NONE);
    _readInto(pending);
}

void X11WindowTracker::_readInto(std::vector<X11WindowReader::Requests>& pending)
{
    for (const X11WindowReader::Requests& requests : pending) {
        std::optional<X11Observation> seen = _reader.read(requests);
        if (seen)
            _observed.insert_or_assign(requests.window, std::move(*seen));
        else
            _observed.erase(requests.window);
    }
}

const X11Observation* X11WindowTracker::_seen(xcb_window_t window) const
{
    const auto found = _observed.find(window);
    return found == _observed.end() ? nullptr : &found->second;
}

void X11WindowTracker::minimize(WindowHandle handle)
{
    if (!_reader.connected() || handle > UINT32_MAX)
        return;
    const auto window = static_cast<xcb_window_t>(handle);
    const X11Identity* identity = _reader.known(window);
    const bool unmanaged = std::ranges::find(_shownUnmanaged, window) != _shownUnmanaged.end();
    if (!unmanaged && !(identity != nullptr && identity->claimsDesktopPart)) {
        _reader.sendToRoot(window, _reader.atoms().wmChangeState, {XCB_ICCCM_WM_STATE_ICONIC, 0, 0});
        _reader.finishCall();
        return;
    }
    if (_takenOff.insert(window).second) {
        const QString process = identity != nullptr ? identity->process : QString();
        logLine(QStringLiteral("[WindowTracker] window 0x%1 of %2 %3, so it is taken off the screen instead of "
                               "minimised")
                    .arg(window, 0, 16)
                    .arg(process.isEmpty() ? QStringLiteral("an unknown program") : process)
                    .arg(!unmanaged ? QStringLiteral("is a dock, which the window manager keeps up")
                         : std::ranges::find(_inside, window) != _inside.end()
                             ? QStringLiteral("lies inside another program's window")
                             : QStringLiteral("bypasses the window manager")));
    }
    _reader.unmap(window);
    _reader.finishCall();
}

void X11WindowTracker::restore(WindowHandle handle)
{
    if (!_reader.connected() || handle > UINT32_MAX)
        return;
    // Asked as a pager would: window managers honour it as the user's own
    // wish, de-iconifying and raising the window.
    _reader.sendToRoot(static_cast<xcb_window_t>(handle), _reader.atoms().activeWindow,
                       {XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE});
    _reader.finishCall();
}

// The shared rule, once windows on another virtual desktop are left out. A
// window there is not viewable: one that says it is elsewhere while it is
// shown is judged like any other.
bool X11WindowTracker::_counts(xcb_window_t window, const X11Observation& seen, WindowRule::Time now)
{
    const X11Appearance& appearance = seen.appearance;
    if (appearance.minimized && appearance.desktop && _currentDesktop && *appearance.desktop != onAllDesktops &&
        *appearance.desktop != *_currentDesktop)
        return false;
    return _rule.listed(window, seen.traits(), now);
}

void X11WindowTracker::_noteShownUnmanaged(std::vector<xcb_window_t> shown)
{
    _shownUnmanaged = std::move(shown);
}

} // namespace

std::unique_ptr<WindowTracker> createX11WindowTracker(std::optional<qint64> programProcess)
{
    return std::make_unique<X11WindowTracker>(static_cast<uint32_t>(programProcess.value_or(getpid())));
}

bool x11WindowsWatchable(const QProcessEnvironment& environment)
{
    if (isWaylandSession(environment))
        return false;
    const QByteArray display = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool reached = !display.isEmpty() && xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}
