#include "services/monitor/window_tracker_backends.h"

#include "core/log.h"
#include "services/monitor/window_tracker_rule.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The X11 view of the desktop through the window manager's EWMH/ICCCM
// properties, on a connection of its own so it does not depend on which
// platform plugin Qt runs on. Each call is one pass: the root's properties,
// then every window's requests sent together and their replies read in order.
//
// What a window says of itself is never what hides it from the guard: its
// program is the one the X server knows for its client, it is minimised only
// when it is not viewable, and whether it is listed at all follows the rule
// every tracker shares (window_tracker_rule.h). Windows that bypass the
// window manager (override-redirect) are seen the same way.

namespace {

// Longest reads, in 32-bit units.
constexpr uint32_t titleLength = 1024;
constexpr uint32_t listLength = 1 << 16;
constexpr uint32_t typeLength = 32;
constexpr uint32_t machineLength = 64;
// _NET_WM_STRUT_PARTIAL has twelve cardinals; its first four are the plain strut.
constexpr uint32_t strutLength = 12;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t onAllDesktops = 0xFFFFFFFF;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// One property of one window as the server answered; empty when the window
// has no such property (of the asked type) or is gone.
class Property {
  public:
    Property(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
    {
        xcb_generic_error_t* error = nullptr;
        _reply.reset(xcb_get_property_reply(connection, cookie, &error));
        std::free(error);
    }

    xcb_atom_t type() const { return _reply ? _reply->type : xcb_atom_t{XCB_ATOM_NONE}; }

    // Items of a 32-bit property: cardinals, atoms or windows.
    std::span<const uint32_t> items() const
    {
        if (!_reply || _reply->format != 32)
            return {};
        return {static_cast<const uint32_t*>(xcb_get_property_value(_reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(_reply.get())) / sizeof(uint32_t)};
    }

    std::optional<uint32_t> first() const
    {
        const std::span<const uint32_t> values = items();
        if (values.empty())
            return std::nullopt;
        return values.front();
    }

    QByteArrayView text() const
    {
        if (!_reply || _reply->format != 8)
            return {};
        return {static_cast<const char*>(xcb_get_property_value(_reply.get())),
                xcb_get_property_value_length(_reply.get())};
    }

  private:
    Reply<xcb_get_property_reply_t> _reply;
};

// What cannot change while a window lives, learnt the first time it is seen.
struct Identity {
    // The process of the window's X client as the server knew it then. A
    // different one later means the window id has been handed to a new client.
    uint32_t clientPid = 0;
    // Typed a dock or the desktop background.
    bool claimsDesktopPart = false;
    bool startedBeforeProgram = false;
    QString path;
    QString process;
};

// What a window shows at this moment.
struct Appearance {
    QString title;
    // Not viewable: unmapped, or inside an unmapped frame.
    bool minimized = false;
    std::optional<uint32_t> desktop;
    bool reservesSpace = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct Observation {
    Appearance appearance;
    const Identity* identity;

    WindowTraits traits() const
    {
        WindowTraits traits;
        traits.minimized = appearance.minimized;
        traits.width = static_cast<int>(appearance.width);
        traits.height = static_cast<int>(appearance.height);
        traits.claimsDesktopPart = identity->claimsDesktopPart;
        traits.reservesSpace = appearance.reservesSpace;
        traits.startedBeforeProgram = identity->startedBeforeProgram;
        return traits;
    }
};

WindowInfo describe(xcb_window_t window, const Observation& seen)
{
    return {window, seen.appearance.title, seen.identity->process, seen.identity->path, seen.appearance.minimized};
}

struct Atoms {
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;
    xcb_atom_t strut = XCB_ATOM_NONE;
    xcb_atom_t strutPartial = XCB_ATOM_NONE;

    bool claimsDesktopPart(std::span<const uint32_t> types) const
    {
        return std::ranges::any_of(types, [this](uint32_t type) { return type == typeDesktop || type == typeDock; });
    }
};

bool internAtoms(xcb_connection_t* connection, Atoms& atoms)
{
    std::vector<std::pair<const char*, xcb_atom_t*>> wanted = {
        {"UTF8_STRING", &atoms.utf8String},
        {"WM_CHANGE_STATE", &atoms.wmChangeState},
        {"_NET_ACTIVE_WINDOW", &atoms.activeWindow},
        {"_NET_CLIENT_LIST_STACKING", &atoms.clientListStacking},
        {"_NET_CURRENT_DESKTOP", &atoms.currentDesktop},
        {"_NET_WM_NAME", &atoms.name},
        {"_NET_WM_PID", &atoms.pid},
        {"_NET_WM_DESKTOP", &atoms.desktop},
        {"_NET_WM_WINDOW_TYPE", &atoms.windowType},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &atoms.typeDesktop},
        {"_NET_WM_WINDOW_TYPE_DOCK", &atoms.typeDock},
        {"_NET_WM_STRUT", &atoms.strut},
        {"_NET_WM_STRUT_PARTIAL", &atoms.strutPartial},
    };

    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(wanted.size());
    for (const auto& [name, atom] : wanted)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name));
    bool complete = true;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], &error));
        std::free(error);
        if (reply)
            *wanted[i].second = reply->atom;
        else
            complete = false;
    }
    return complete;
}

// When a process started, in clock ticks since the machine booted; none when
// it has ended or cannot be read.
std::optional<unsigned long long> processStart(uint32_t pid)
{
    if (pid == 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name, in parentheses, may hold spaces and parentheses of
    // its own; the fields after it are plain numbers. The start time is the
    // 22nd field, the 20th after the name.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    constexpr qsizetype startField = 19;
    if (fields.size() <= startField)
        return std::nullopt;
    bool ok = false;
    const unsigned long long start = fields[startField].toULongLong(&ok);
    return ok ? std::optional(start) : std::nullopt;
}

QByteArray localHostName()
{
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return QByteArray(name.data());
}

// Native Wayland clients have no X windows; only programs that run through
// XWayland show up on the X server such a session offers.
bool isWaylandSession(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(QLatin1String("wayland"),
                                                                         Qt::CaseInsensitive) == 0;
}

class X11WindowTracker final : public WindowTracker {
  public:
    explicit X11WindowTracker(uint32_t programProcess);
    ~X11WindowTracker() override;
    X11WindowTracker(const X11WindowTracker&) = delete;
    X11WindowTracker& operator=(const X11WindowTracker&) = delete;

    std::optional<WindowInfo> getActiveWindow() override;
    QList<WindowInfo> allWindows() override;
    void minimize(WindowHandle handle) override;
    void restore(WindowHandle handle) override;

  private:
    struct Requests {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_get_property_cookie_t name{};
        xcb_get_property_cookie_t legacyName{};
        xcb_get_property_cookie_t desktop{};
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry{};
        // Sent only for a window not seen before.
        bool learning = false;
        xcb_get_property_cookie_t type{};
        xcb_get_property_cookie_t pid{};
        xcb_get_property_cookie_t machine{};
        // Sent only for a window that is or may be typed a part of the desktop.
        bool askedStruts = false;
        xcb_get_property_cookie_t strut{};
        xcb_get_property_cookie_t strutPartial{};
    };

    // The root's children with the window manager's owner and the screen's
    // size, asked for at the start of a pass.
    struct TreeRequests {
        xcb_query_tree_cookie_t children{};
        xcb_get_selection_owner_cookie_t manager{};
    };

    xcb_get_property_cookie_t _get(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t length);
    std::optional<xcb_res_query_client_ids_cookie_t> _askClientPids();
    void _readClientPids(std::optional<xcb_res_query_client_ids_cookie_t> cookie);
    uint32_t _clientPid(xcb_window_t window) const;
    TreeRequests _askTree();
    std::vector<xcb_window_t> _readUnmanaged(const TreeRequests& requests);
    Requests _ask(xcb_window_t window);
    std::optional<Observation> _read(const Requests& requests);
    Identity _learn(const Requests& requests, bool exists);
    bool _counts(xcb_window_t window, const Observation& seen, std::optional<uint32_t> currentDesktop,
                 WindowRule::Time now);
    void _noteShownUnmanaged(std::vector<xcb_window_t> shown);
    void _sendToRoot(xcb_window_t window, xcb_atom_t message, std::array<uint32_t, 3> data);
    void _finishCall();
    void _giveUp(const QString& why);

    xcb_connection_t* _connection = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    // The bits of a resource id that name the client owning it.
    uint32_t _clientBits = 0;
    bool _hasClientPids = false;
    QByteArray _hostName;
    Atoms _atoms;
    // Held by the window manager of this screen (ICCCM): its owner names the
    // manager's client, whose own windows (frames, menus) are no programs.
    xcb_atom_t _managerSelection = XCB_ATOM_NONE;
    // When this program started, for telling the desktop session's panels
    // from windows that only say they are one.
    std::optional<unsigned long long> _programStart;
    WindowRule _rule;
    std::unordered_map<uint32_t, uint32_t> _clientPids;
    std::unordered_map<xcb_window_t, Identity> _identities;
    // The unmanaged windows shown in the last pass, and those among them
    // that were already reported as impossible to minimise.
    std::vector<xcb_window_t> _shownUnmanaged;
    std::vector<xcb_window_t> _reportedUnminimisable;
};

X11WindowTracker::X11WindowTracker(uint32_t programProcess)
    : _hostName(localHostName()), _programStart(processStart(programProcess))
{
    int screenNumber = 0;
    _connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(_connection) != 0) {
        xcb_disconnect(_connection);
        _connection = nullptr;
        const QByteArray display = qgetenv("DISPLAY");
        logLine(QStringLiteral("[WindowTracker] no X server to ask (DISPLAY=\"%1\"); no windows are watched")
                    .arg(QString::fromLocal8Bit(display)));
        return;
    }
    if (isWaylandSession(QProcessEnvironment::systemEnvironment()))
        logLine(QStringLiteral("[WindowTracker] a Wayland session: only programs that run through XWayland are "
                               "watched"));
    const xcb_setup_t* setup = xcb_get_setup(_connection);
    _clientBits = ~setup->resource_id_mask;
    // xcb_connect has refused a screen number the server does not have.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    _root = screens.data->root;

    xcb_prefetch_extension_data(_connection, &xcb_res_id);
    const std::string managerName = "WM_S" + std::to_string(screenNumber);
    const xcb_intern_atom_cookie_t managerCookie =
        xcb_intern_atom(_connection, 0, static_cast<uint16_t>(managerName.size()), managerName.data());
    const bool interned = internAtoms(_connection, _atoms);
    xcb_generic_error_t* managerError = nullptr;
    const Reply<xcb_intern_atom_reply_t> manager(xcb_intern_atom_reply(_connection, managerCookie, &managerError));
    std::free(managerError);
    if (!interned || !manager) {
        _giveUp(QStringLiteral("the X server did not answer"));
        return;
    }
    _managerSelection = manager->atom;
    // Which process a client is comes from the X-Resource extension (1.2 and
    // later), for the many programs that do not say it themselves.
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(_connection, &xcb_res_id);
    if (resources != nullptr && resources->present != 0) {
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_res_query_version_reply_t> version(
            xcb_res_query_version_reply(_connection, xcb_res_query_version(_connection, 1, 2), &error));
        std::free(error);
        _hasClientPids =
            version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
}

X11WindowTracker::~X11WindowTracker()
{
    if (_connection != nullptr)
        xcb_disconnect(_connection);
}

// A large unmanaged window lies over every managed one (the window manager
// never raises a frame above it), so it is the one in front.
std::optional<WindowInfo> X11WindowTracker::getActiveWindow()
{
    if (_connection == nullptr)
        return std::nullopt;
    const xcb_get_property_cookie_t activeCookie = _get(_root, _atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    const TreeRequests tree = _askTree();
    const auto pidsCookie = _askClientPids();
    const Property active(_connection, activeCookie);
    const std::vector<xcb_window_t> unmanaged = _readUnmanaged(tree);
    _readClientPids(pidsCookie);

    std::vector<Requests> pending;
    pending.reserve(unmanaged.size());
    for (const xcb_window_t window : unmanaged)
        pending.push_back(_ask(window));
    const xcb_window_t window = active.first().value_or(XCB_WINDOW_NONE);
    std::optional<Requests> activeRequests;
    if (window != XCB_WINDOW_NONE && window != _root)
        activeRequests = _ask(window);

    // The unmanaged window in front is one the last full pass listed: this
    // look between passes does not start anyone's time on screen.
    const WindowRule::Time now = std::chrono::steady_clock::now();
    std::optional<WindowInfo> front;
    std::vector<xcb_window_t> shown;
    for (const Requests& requests : pending) {
        const std::optional<Observation> seen = _read(requests);
        if (seen && _rule.wouldList(requests.window, seen->traits(), now)) {
            shown.push_back(requests.window);
            if (!front)
                front = describe(requests.window, *seen);
        }
    }
    // The window manager's choice of front window is judged at once, however
    // small or new: only the desktop's own windows are not.
    if (activeRequests) {
        const std::optional<Observation> seen = _read(*activeRequests);
        if (!front && seen && !belongsToDesktop(seen->traits()))
            front = describe(window, *seen);
    }
    _noteShownUnmanaged(std::move(shown));
    _finishCall();
    return front;
}

// Unmanaged windows come first: they lie over the managed ones.
QList<WindowInfo> X11WindowTracker::allWindows()
{
    if (_connection == nullptr)
        return {};
    const xcb_get_property_cookie_t stackingCookie =
        _get(_root, _atoms.clientListStacking, XCB_ATOM_WINDOW, listLength);
    const xcb_get_property_cookie_t desktopCookie = _get(_root, _atoms.currentDesktop, XCB_ATOM_CARDINAL, 1);
    const TreeRequests tree = _askTree();
    const auto pidsCookie = _askClientPids();
    const Property stacking(_connection, stackingCookie);
    const Property currentDesktop(_connection, desktopCookie);
    const std::vector<xcb_window_t> unmanaged = _readUnmanaged(tree);
    _readClientPids(pidsCookie);

    // The stacking list runs from the bottom up.
    const std::span<const uint32_t> bottomUp = stacking.items();
    std::erase_if(_identities, [&](const auto& entry) {
        return std::ranges::find(bottomUp, entry.first) == bottomUp.end() &&
               std::ranges::find(unmanaged, entry.first) == unmanaged.end();
    });

    std::vector<Requests> pending;
    pending.reserve(unmanaged.size() + bottomUp.size());
    for (const xcb_window_t window : unmanaged)
        pending.push_back(_ask(window));
    for (auto window = bottomUp.rbegin(); window != bottomUp.rend(); ++window)
        pending.push_back(_ask(*window));
    const WindowRule::Time now = std::chrono::steady_clock::now();
    QList<WindowInfo> windows;
    std::vector<xcb_window_t> shown;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const std::optional<Observation> seen = _read(pending[i]);
        // Only the window manager minimises: an unmanaged window no longer
        // shown has been taken down since the tree was read.
        const bool unmanagedGone = i < unmanaged.size() && seen && seen->appearance.minimized;
        if (!seen || unmanagedGone || !_counts(pending[i].window, *seen, currentDesktop.first(), now))
            continue;
        windows.append(describe(pending[i].window, *seen));
        if (i < unmanaged.size())
            shown.push_back(pending[i].window);
    }
    _rule.endPass();
    _noteShownUnmanaged(std::move(shown));
    _finishCall();
    return windows;
}

void X11WindowTracker::minimize(WindowHandle handle)
{
    if (_connection == nullptr || handle > UINT32_MAX)
        return;
    const auto window = static_cast<xcb_window_t>(handle);
    // Only the window manager minimises, and it does not manage this one.
    if (std::ranges::find(_shownUnmanaged, window) != _shownUnmanaged.end()) {
        if (std::ranges::find(_reportedUnminimisable, window) == _reportedUnminimisable.end()) {
            _reportedUnminimisable.push_back(window);
            const auto known = _identities.find(window);
            const QString program = known == _identities.end() || known->second.process.isEmpty()
                                        ? QStringLiteral("an unknown program")
                                        : known->second.process;
            logLine(QStringLiteral("[WindowTracker] cannot minimise window 0x%1 of %2: it bypasses the window "
                                   "manager")
                        .arg(window, 0, 16)
                        .arg(program));
        }
        return;
    }
    _sendToRoot(window, _atoms.wmChangeState, {XCB_ICCCM_WM_STATE_ICONIC, 0, 0});
    _finishCall();
}

void X11WindowTracker::restore(WindowHandle handle)
{
    if (_connection == nullptr || handle > UINT32_MAX)
        return;
    // Asked as a pager would: window managers honour it as the user's own
    // wish, de-iconifying and raising the window.
    _sendToRoot(static_cast<xcb_window_t>(handle), _atoms.activeWindow,
                {XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE});
    _finishCall();
}

xcb_get_property_cookie_t X11WindowTracker::_get(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                 uint32_t length)
{
    return xcb_get_property(_connection, 0, window, property, type, 0, length);
}

std::optional<xcb_res_query_client_ids_cookie_t> X11WindowTracker::_askClientPids()
{
    if (!_hasClientPids)
        return std::nullopt;
    // No client named: every client's process, in one reply.
    const xcb_res_client_id_spec_t everyone{XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(_connection, 1, &everyone);
}

void X11WindowTracker::_readClientPids(std::optional<xcb_res_query_client_ids_cookie_t> cookie)
{
    if (!cookie)
        return;
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(_connection, *cookie, &error));
    std::free(error);
    if (!reply)
        return;
    _clientPids.clear();
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1)
            _clientPids[ids.data->spec.client & _clientBits] = *xcb_res_client_id_value_value(ids.data);
    }
    std::erase_if(_identities, [&](const auto& entry) { return _clientPid(entry.first) != entry.second.clientPid; });
}

uint32_t X11WindowTracker::_clientPid(xcb_window_t window) const
{
    const auto found = _clientPids.find(window & _clientBits);
    return found == _clientPids.end() ? 0 : found->second;
}

X11WindowTracker::TreeRequests X11WindowTracker::_askTree()
{
    return {xcb_query_tree(_connection, _root), xcb_get_selection_owner(_connection, _managerSelection)};
}

// The viewable override-redirect children of the root, front to back, leaving
// out the window manager's own. Under a reparenting manager the others are
// few: managed windows sit inside its frames.
std::vector<xcb_window_t> X11WindowTracker::_readUnmanaged(const TreeRequests& requests)
{
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(_connection, requests.children, &error));
    std::free(error);
    error = nullptr;
    const Reply<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(_connection, requests.manager, &error));
    std::free(error);
    if (!tree)
        return {};

    const bool managed = manager && manager->owner != XCB_WINDOW_NONE;
    const uint32_t managerClient = managed ? manager->owner & _clientBits : 0;
    const std::span<const xcb_window_t> bottomUp(xcb_query_tree_children(tree.get()),
                                                 static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
    std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;
    asked.reserve(bottomUp.size());
    for (auto window = bottomUp.rbegin(); window != bottomUp.rend(); ++window) {
        if (managed && (*window & _clientBits) == managerClient)
            continue;
        asked.emplace_back(*window, xcb_get_window_attributes(_connection, *window));
    }
    std::vector<xcb_window_t> unmanaged;
    for (const auto& [window, cookie] : asked) {
        error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(_connection, cookie, &error));
        std::free(error);
        if (attributes && attributes->override_redirect != 0 && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            unmanaged.push_back(window);
    }
    return unmanaged;
}

X11WindowTracker::Requests X11WindowTracker::_ask(xcb_window_t window)
{
    Requests requests;
    requests.window = window;
    requests.name = _get(window, _atoms.name, _atoms.utf8String, titleLength);
    requests.legacyName = _get(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, titleLength);
    requests.desktop = _get(window, _atoms.desktop, XCB_ATOM_CARDINAL, 1);
    requests.attributes = xcb_get_window_attributes(_connection, window);
    requests.geometry = xcb_get_geometry(_connection, window);
    const auto known = _identities.find(window);
    requests.learning = known == _identities.end();
    if (requests.learning) {
        requests.type = _get(window, _atoms.windowType, XCB_ATOM_ATOM, typeLength);
        requests.pid = _get(window, _atoms.pid, XCB_ATOM_CARDINAL, 1);
        requests.machine = _get(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, machineLength);
    }
    // A panel may set its struts after it is shown, so they are read every pass.
    requests.askedStruts = requests.learning || known->second.claimsDesktopPart;
    if (requests.askedStruts) {
        requests.strut = _get(window, _atoms.strut, XCB_ATOM_CARDINAL, strutLength);
        requests.strutPartial = _get(window, _atoms.strutPartial, XCB_ATOM_CARDINAL, strutLength);
    }
    return requests;
}

// Reads every reply of one window, in the order asked; none when the window
// is gone.
std::optional<Observation> X11WindowTracker::_read(const Requests& requests)
{
    Appearance appearance;
    const Property name(_connection, requests.name);
    const Property legacyName(_connection, requests.legacyName);
    if (!name.text().isEmpty())
        appearance.title = QString::fromUtf8(name.text());
    else if (legacyName.type() == _atoms.utf8String)
        appearance.title = QString::fromUtf8(legacyName.text());
    else
        appearance.title = QString::fromLatin1(legacyName.text());
    appearance.title = appearance.title.trimmed();

    appearance.desktop = Property(_connection, requests.desktop).first();

    // Whether the window is shown is the server's answer, not a property the
    // program could write itself (_NET_WM_STATE_HIDDEN, even WM_STATE).
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(_connection, requests.attributes, &error));
    std::free(error);
    appearance.minimized = !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;

    error = nullptr;
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(_connection, requests.geometry, &error));
    std::free(error);
    if (geometry) {
        appearance.width = geometry->width;
        appearance.height = geometry->height;
    }
    if (requests.askedStruts) {
        // Either form keeps an edge when any of its four edge widths is set.
        const auto reserves = [](const Property& strut) {
            return std::ranges::any_of(strut.items().first(std::min<std::size_t>(strut.items().size(), 4)),
                                       [](uint32_t width) { return width != 0; });
        };
        const Property strut(_connection, requests.strut);
        const Property strutPartial(_connection, requests.strutPartial);
        appearance.reservesSpace = reserves(strut) || reserves(strutPartial);
    }

    if (requests.learning) {
        Identity learnt = _learn(requests, geometry != nullptr);
        if (geometry)
            _identities[requests.window] = std::move(learnt);
    }
    if (!geometry)
        return std::nullopt;
    return Observation{std::move(appearance), &_identities.at(requests.window)};
}

// Every reply is read even for a window that is gone, so none is left waiting.
Identity X11WindowTracker::_learn(const Requests& requests, bool exists)
{
    Identity identity;
    identity.clientPid = _clientPid(requests.window);
    identity.claimsDesktopPart = _atoms.claimsDesktopPart(Property(_connection, requests.type).items());
    const Property pid(_connection, requests.pid);
    const Property machine(_connection, requests.machine);
    if (!exists)
        return identity;
    // The server knows which process a local client is, and a program cannot
    // change that; what it writes into _NET_WM_PID can name any process (or,
    // in a sandbox, one of its own namespace). Its word counts only where the
    // server has none (a client over the network or through a proxy), and
    // then only when it runs on this machine: the number of a process
    // elsewhere names an unrelated one here.
    uint32_t owner = identity.clientPid;
    if (owner == 0) {
        const bool local = !_hostName.isEmpty() && machine.text().compare(_hostName, Qt::CaseInsensitive) == 0;
        owner = local ? pid.first().value_or(0) : 0;
    }
    identity.path = processProgramPath(owner);
    identity.process = programFileName(identity.path, QLatin1Char('/'));
    if (identity.claimsDesktopPart) {
        const std::optional<unsigned long long> started = processStart(owner);
        identity.startedBeforeProgram = started && _programStart && *started < *_programStart;
    }
    return identity;
}

// The shared rule, once windows on another virtual desktop are left out. A
// window there is not viewable: one that says it is elsewhere while it is
// shown is judged like any other.
bool X11WindowTracker::_counts(xcb_window_t window, const Observation& seen, std::optional<uint32_t> currentDesktop,
                               WindowRule::Time now)
{
    const Appearance& appearance = seen.appearance;
    if (appearance.minimized && appearance.desktop && currentDesktop && *appearance.desktop != onAllDesktops &&
        *appearance.desktop != *currentDesktop)
        return false;
    return _rule.listed(window, seen.traits(), now);
}

void X11WindowTracker::_noteShownUnmanaged(std::vector<xcb_window_t> shown)
{
    std::erase_if(_reportedUnminimisable,
                  [&](xcb_window_t window) { return std::ranges::find(shown, window) == shown.end(); });
    _shownUnmanaged = std::move(shown);
}

void X11WindowTracker::_sendToRoot(xcb_window_t window, xcb_atom_t message, std::array<uint32_t, 3> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = message;
    std::ranges::copy(data, event.data.data32);
    xcb_send_event(_connection, 0, _root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(_connection);
}

// Errors of requests without replies (a window gone before it could be
// minimised) and events nobody asked for are dropped here, so nothing piles
// up between calls.
void X11WindowTracker::_finishCall()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(_connection))
        std::free(event);
    if (xcb_connection_has_error(_connection) != 0)
        _giveUp(QStringLiteral("lost the connection to the X server"));
}

void X11WindowTracker::_giveUp(const QString& why)
{
    logLine(QStringLiteral("[WindowTracker] %1; no windows are watched").arg(why));
    xcb_disconnect(_connection);
    _connection = nullptr;
    _identities.clear();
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
