#include "services/monitor/window_tracker.h"

#include "core/log.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <QByteArrayView>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

// The X11 view of the desktop through the window manager's EWMH/ICCCM
// properties, on a connection of its own so it does not depend on which
// platform plugin Qt runs on. Each call is one pass: the root's properties,
// then every window's requests sent together and their replies read in order.

namespace {

// Longest reads, in 32-bit units.
constexpr uint32_t titleLength = 1024;
constexpr uint32_t listLength = 1 << 16;
constexpr uint32_t typeLength = 32;
constexpr uint32_t machineLength = 64;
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
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t stateHidden = XCB_ATOM_NONE;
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
        {"WM_STATE", &atoms.wmState},
        {"WM_CHANGE_STATE", &atoms.wmChangeState},
        {"_NET_ACTIVE_WINDOW", &atoms.activeWindow},
        {"_NET_CLIENT_LIST_STACKING", &atoms.clientListStacking},
        {"_NET_CURRENT_DESKTOP", &atoms.currentDesktop},
        {"_NET_WM_NAME", &atoms.name},
        {"_NET_WM_PID", &atoms.pid},
        {"_NET_WM_DESKTOP", &atoms.desktop},
        {"_NET_WM_STATE", &atoms.state},
        {"_NET_WM_STATE_HIDDEN", &atoms.stateHidden},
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
        xcb_get_property_cookie_t wmState{};
        xcb_get_property_cookie_t desktop{};
        xcb_get_geometry_cookie_t geometry{};
        // Sent only for a window not seen before.
        bool learning = false;
        xcb_get_property_cookie_t type{};
        xcb_get_property_cookie_t transientFor{};
        xcb_get_property_cookie_t pid{};
        xcb_get_property_cookie_t machine{};
    };

    xcb_get_property_cookie_t _get(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t length);
    std::optional<xcb_res_query_client_ids_cookie_t> _askClientPids();
    void _readClientPids(std::optional<xcb_res_query_client_ids_cookie_t> cookie);
    uint32_t _clientPid(xcb_window_t window) const;
    Requests _ask(xcb_window_t window);
    std::optional<Observation> _read(const Requests& requests);
    Identity _learn(const Requests& requests, bool exists);
    bool _counts(const Observation& seen, std::optional<uint32_t> currentDesktop) const;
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
    std::unordered_map<uint32_t, uint32_t> _clientPids;
    std::unordered_map<xcb_window_t, Identity> _identities;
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
    const xcb_setup_t* setup = xcb_get_setup(_connection);
    _clientBits = ~setup->resource_id_mask;
    // xcb_connect has refused a screen number the server does not have.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    _root = screens.data->root;

    xcb_prefetch_extension_data(_connection, &xcb_res_id);
    if (!internAtoms(_connection, _atoms)) {
        _giveUp(QStringLiteral("the X server did not answer"));
        return;
    }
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

std::optional<WindowInfo> X11WindowTracker::getActiveWindow()
{
    if (_connection == nullptr)
        return std::nullopt;
    const xcb_get_property_cookie_t activeCookie = _get(_root, _atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    const auto pidsCookie = _askClientPids();
    const Property active(_connection, activeCookie);
    _readClientPids(pidsCookie);

    std::optional<WindowInfo> front;
    const xcb_window_t window = active.first().value_or(XCB_WINDOW_NONE);
    if (window != XCB_WINDOW_NONE && window != _root) {
        const std::optional<Observation> seen = _read(_ask(window));
        if (seen && seen->identity->kind != WindowKind::desktop)
            front = describe(window, *seen);
    }
    _finishCall();
    return front;
}

QList<WindowInfo> X11WindowTracker::allWindows()
{
    if (_connection == nullptr)
        return {};
    const xcb_get_property_cookie_t stackingCookie =
        _get(_root, _atoms.clientListStacking, XCB_ATOM_WINDOW, listLength);
    const xcb_get_property_cookie_t desktopCookie = _get(_root, _atoms.currentDesktop, XCB_ATOM_CARDINAL, 1);
    const auto pidsCookie = _askClientPids();
    const Property stacking(_connection, stackingCookie);
    const Property currentDesktop(_connection, desktopCookie);
    _readClientPids(pidsCookie);

    // The stacking list runs from the bottom up.
    const std::span<const uint32_t> bottomUp = stacking.items();
    std::erase_if(_identities,
                  [&](const auto& entry) { return std::ranges::find(bottomUp, entry.first) == bottomUp.end(); });

    std::vector<Requests> pending;
    pending.reserve(bottomUp.size());
    for (auto window = bottomUp.rbegin(); window != bottomUp.rend(); ++window) {
        const auto known = _identities.find(*window);
        if (known != _identities.end() && known->second.kind != WindowKind::application)
            continue;
        pending.push_back(_ask(*window));
    }
    QList<WindowInfo> windows;
    for (const Requests& requests : pending) {
        const std::optional<Observation> seen = _read(requests);
        if (seen && _counts(*seen, currentDesktop.first()))
            windows.append(describe(requests.window, *seen));
    }
    _finishCall();
    return windows;
}

void X11WindowTracker::minimize(WindowHandle handle)
{
    if (_connection == nullptr || handle > UINT32_MAX)
        return;
    _sendToRoot(static_cast<xcb_window_t>(handle), _atoms.wmChangeState, {XCB_ICCCM_WM_STATE_ICONIC, 0, 0});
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

X11WindowTracker::Requests X11WindowTracker::_ask(xcb_window_t window)
{
    Requests requests;
    requests.window = window;
    requests.name = _get(window, _atoms.name, _atoms.utf8String, titleLength);
    requests.legacyName = _get(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, titleLength);
    requests.state = _get(window, _atoms.state, XCB_ATOM_ATOM, listLength);
    requests.wmState = _get(window, _atoms.wmState, _atoms.wmState, 1);
    requests.desktop = _get(window, _atoms.desktop, XCB_ATOM_CARDINAL, 1);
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
    const Property wmState(_connection, requests.wmState);
    appearance.minimized = wmState.first() == XCB_ICCCM_WM_STATE_ICONIC || state.holds(_atoms.stateHidden);
    appearance.skipTaskbar = state.holds(_atoms.stateSkipTaskbar);
    appearance.desktop = Property(_connection, requests.desktop).first();

    xcb_generic_error_t* error = nullptr;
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
    // A program's own word for its process counts only when it runs on this
    // machine: the number of a process elsewhere names an unrelated one here.
    // Otherwise the server knows the process of a local client.
    const Property pid(_connection, requests.pid);
    const Property machine(_connection, requests.machine);
    const bool local = !_hostName.isEmpty() && machine.text().compare(_hostName, Qt::CaseInsensitive) == 0;
    if (!exists)
        return identity;
    identity.path = programPath(pid.first() && local ? *pid.first() : identity.clientPid);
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

std::unique_ptr<WindowTracker> createWindowTracker()
{
    return std::make_unique<X11WindowTracker>();
}
