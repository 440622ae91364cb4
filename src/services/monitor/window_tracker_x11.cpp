#include "services/monitor/window_tracker_backends.h"

#include "core/log.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <QByteArrayView>
#include <QFile>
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
// program is the one the X server knows for its client, and it is minimised
// only when it is not viewable. Windows that bypass the window manager
// (override-redirect) are seen too when they are large enough to be a
// program's main window rather than one of its menus.

namespace {

// Longest reads, in 32-bit units.
constexpr uint32_t titleLength = 1024;
constexpr uint32_t listLength = 1 << 16;
constexpr uint32_t typeLength = 32;
constexpr uint32_t machineLength = 64;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t onAllDesktops = 0xFFFFFFFF;
// An unmanaged window covering at least this share of the screen is a
// program's own window (a full-screen game), not a menu or a tooltip.
constexpr uint64_t unmanagedShareDivisor = 8;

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

    bool holds(uint32_t item) const { return std::ranges::find(items(), item) != items().end(); }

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

enum class WindowKind {
    application,
    desktop,
    // Docks, panels, menus, tool palettes, splash screens, notifications and
    // the like: parts of some program, never a window of its own to the user.
    auxiliary,
};

// What cannot change while a window lives, learnt the first time it is seen.
struct Identity {
    // The process of the window's X client as the server knew it then. A
    // different one later means the window id has been handed to a new client.
    uint32_t clientPid = 0;
    WindowKind kind = WindowKind::application;
    bool transient = false;
    QString path;
    QString process;
};

// What a window shows at this moment.
struct Appearance {
    QString title;
    // Not viewable: unmapped, or inside an unmapped frame.
    bool minimized = false;
    bool skipTaskbar = false;
    std::optional<uint32_t> desktop;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct Observation {
    Appearance appearance;
    const Identity* identity;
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
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t stateSkipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    xcb_atom_t typeNormal = XCB_ATOM_NONE;
    xcb_atom_t typeDialog = XCB_ATOM_NONE;
    std::array<xcb_atom_t, 11> auxiliaryTypes{};

    WindowKind kindOf(std::span<const uint32_t> types) const
    {
        // Types come in order of preference; the first one known decides.
        for (const uint32_t type : types) {
            if (type == typeDesktop)
                return WindowKind::desktop;
            if (type == typeNormal || type == typeDialog)
                return WindowKind::application;
            if (std::ranges::find(auxiliaryTypes, type) != auxiliaryTypes.end())
                return WindowKind::auxiliary;
        }
        return WindowKind::application;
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
        {"_NET_WM_STATE", &atoms.state},
        {"_NET_WM_STATE_SKIP_TASKBAR", &atoms.stateSkipTaskbar},
        {"_NET_WM_WINDOW_TYPE", &atoms.windowType},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &atoms.typeDesktop},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &atoms.typeNormal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &atoms.typeDialog},
    };
    constexpr std::array<const char*, 11> auxiliaryNames = {
        "_NET_WM_WINDOW_TYPE_DOCK",       "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_UTILITY",    "_NET_WM_WINDOW_TYPE_SPLASH",  "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",      "_NET_WM_WINDOW_TYPE_DND",
    };
    for (std::size_t i = 0; i < auxiliaryNames.size(); ++i)
        wanted.emplace_back(auxiliaryNames[i], &atoms.auxiliaryTypes[i]);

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

// The program a process runs, as the kernel reports it; empty when the
// process has ended or belongs to someone this program may not look at.
QString programPath(uint32_t pid)
{
    if (pid == 0)
        return {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    std::array<char, PATH_MAX> target;
    const ssize_t length = readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    QString path = QFile::decodeName(QByteArray(target.data(), length));
    // A program replaced on disk while running (an upgrade) is still that program.
    const QString replaced = QStringLiteral(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return path;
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
    X11WindowTracker();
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
        xcb_get_property_cookie_t state{};
        xcb_get_property_cookie_t desktop{};
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry{};
        // Sent only for a window not seen before.
        bool learning = false;
        xcb_get_property_cookie_t type{};
        xcb_get_property_cookie_t transientFor{};
        xcb_get_property_cookie_t pid{};
        xcb_get_property_cookie_t machine{};
    };

    // The root's children with the window manager's owner and the screen's
    // size, asked for at the start of a pass.
    struct TreeRequests {
        xcb_query_tree_cookie_t children{};
        xcb_get_selection_owner_cookie_t manager{};
        xcb_get_geometry_cookie_t screen{};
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
    bool _counts(const Observation& seen, std::optional<uint32_t> currentDesktop) const;
    bool _countsUnmanaged(const Observation& seen) const;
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
    uint64_t _screenArea = 0;
    std::unordered_map<uint32_t, uint32_t> _clientPids;
    std::unordered_map<xcb_window_t, Identity> _identities;
    // The unmanaged windows shown in the last pass, and those among them
    // that were already reported as impossible to minimise.
    std::vector<xcb_window_t> _shownUnmanaged;
    std::vector<xcb_window_t> _reportedUnminimisable;
};

X11WindowTracker::X11WindowTracker() : _hostName(localHostName())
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

    std::optional<WindowInfo> front;
    std::vector<xcb_window_t> shown;
    for (const Requests& requests : pending) {
        const std::optional<Observation> seen = _read(requests);
        if (seen && _countsUnmanaged(*seen)) {
            shown.push_back(requests.window);
            if (!front)
                front = describe(requests.window, *seen);
        }
    }
    if (activeRequests) {
        const std::optional<Observation> seen = _read(*activeRequests);
        if (!front && seen && seen->identity->kind != WindowKind::desktop)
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
    for (auto window = bottomUp.rbegin(); window != bottomUp.rend(); ++window) {
        const auto known = _identities.find(*window);
        if (known != _identities.end() && known->second.kind != WindowKind::application)
            continue;
        pending.push_back(_ask(*window));
    }
    QList<WindowInfo> windows;
    std::vector<xcb_window_t> shown;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const std::optional<Observation> seen = _read(pending[i]);
        if (!seen)
            continue;
        const bool isUnmanaged = i < unmanaged.size();
        if (isUnmanaged ? !_countsUnmanaged(*seen) : !_counts(*seen, currentDesktop.first()))
            continue;
        windows.append(describe(pending[i].window, *seen));
        if (isUnmanaged)
            shown.push_back(pending[i].window);
    }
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
    return {xcb_query_tree(_connection, _root), xcb_get_selection_owner(_connection, _managerSelection),
            xcb_get_geometry(_connection, _root)};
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
    error = nullptr;
    const Reply<xcb_get_geometry_reply_t> screen(xcb_get_geometry_reply(_connection, requests.screen, &error));
    std::free(error);
    if (screen)
        _screenArea = uint64_t{screen->width} * screen->height;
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
    requests.state = _get(window, _atoms.state, XCB_ATOM_ATOM, listLength);
    requests.desktop = _get(window, _atoms.desktop, XCB_ATOM_CARDINAL, 1);
    requests.attributes = xcb_get_window_attributes(_connection, window);
    requests.geometry = xcb_get_geometry(_connection, window);
    requests.learning = !_identities.contains(window);
    if (requests.learning) {
        requests.type = _get(window, _atoms.windowType, XCB_ATOM_ATOM, typeLength);
        requests.transientFor = _get(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        requests.pid = _get(window, _atoms.pid, XCB_ATOM_CARDINAL, 1);
        requests.machine = _get(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, machineLength);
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

    const Property state(_connection, requests.state);
    appearance.skipTaskbar = state.holds(_atoms.stateSkipTaskbar);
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
    identity.kind = _atoms.kindOf(Property(_connection, requests.type).items());
    identity.transient =
        Property(_connection, requests.transientFor).first().value_or(XCB_WINDOW_NONE) != XCB_WINDOW_NONE;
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
    identity.path = programPath(owner);
    identity.process = programFileName(identity.path, QLatin1Char('/'));
    return identity;
}

// The same test as on Windows, in the same order, in X terms: no desktop,
// dock or tool-like windows, none kept off the taskbar, no untitled transient
// dialogs, none on another virtual desktop, no slivers under 2 pixels.
bool X11WindowTracker::_counts(const Observation& seen, std::optional<uint32_t> currentDesktop) const
{
    const Appearance& appearance = seen.appearance;
    if (seen.identity->kind != WindowKind::application || appearance.skipTaskbar)
        return false;
    if (seen.identity->transient && appearance.title.isEmpty())
        return false;
    if (appearance.desktop && currentDesktop && *appearance.desktop != onAllDesktops &&
        *appearance.desktop != *currentDesktop)
        return false;
    if (!appearance.minimized && (appearance.width < 2 || appearance.height < 2))
        return false;
    return true;
}

// Menus, drop-downs, tooltips and notifications bypass the window manager
// too; they are typed as such, belong to another window, or are small.
bool X11WindowTracker::_countsUnmanaged(const Observation& seen) const
{
    if (seen.identity->kind != WindowKind::application || seen.identity->transient)
        return false;
    const uint64_t area = uint64_t{seen.appearance.width} * seen.appearance.height;
    return area * unmanagedShareDivisor >= _screenArea;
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

std::unique_ptr<WindowTracker> createX11WindowTracker()
{
    return std::make_unique<X11WindowTracker>();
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
