#include "services/monitor/window_tracker_reader_x11.h"

#include "core/log.h"
#include "services/monitor/window_tracker_backends.h"
#include "services/monitor/window_tracker_process_linux.h"
#include "services/monitor/window_tracker_session_linux.h"

#include <QProcessEnvironment>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Longest reads, in 32-bit units.
constexpr uint32_t titleLength = 1024;
constexpr uint32_t typeLength = 32;
constexpr uint32_t machineLength = 64;

QByteArray localHostName()
{
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return QByteArray(name.data());
}

// Which process a client is comes from the X-Resource extension (1.2 and
// later), for the many programs that do not say it themselves.
bool serverKnowsClientPids(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(connection, &xcb_res_id);
    if (resources == nullptr || resources->present == 0)
        return false;
    const XcbReply<xcb_res_query_version_reply_t> version =
        xcbReply(xcb_res_query_version_reply, connection, xcb_res_query_version(connection, 1, 2));
    return version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

} // namespace

WindowTraits X11Observation::traits() const
{
    WindowTraits traits;
    traits.minimized = appearance.minimized;
    traits.width = static_cast<int>(appearance.width);
    traits.height = static_cast<int>(appearance.height);
    traits.claimsDesktopPart = identity->claimsDesktopPart;
    traits.startedBeforeProgram = identity->startedBeforeProgram;
    traits.presence = identity->presence;
    return traits;
}

WindowInfo X11Observation::describe(xcb_window_t window) const
{
    return {window, appearance.title, identity->process, identity->path, appearance.minimized, identity->script};
}

X11WindowReader::X11WindowReader(uint32_t programProcess)
    : _hostName(localHostName()), _session(programProcess)
{
    int screenNumber = 0;
    _connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(_connection) != 0) {
        xcb_disconnect(_connection);
        _connection = nullptr;
        const QByteArray display = qgetenv("DISPLAY");
        logWindowsUnwatched(QStringLiteral("no X server to ask (DISPLAY=\"%1\")").arg(QString::fromLocal8Bit(display)));
        return;
    }
    if (isWaylandSession(QProcessEnvironment::systemEnvironment()))
        logLine(QStringLiteral("[WindowTracker] a Wayland session: only programs that run through XWayland are "
                               "watched"));
    _setUp(screenNumber);
}

X11WindowReader::~X11WindowReader()
{
    if (_connection != nullptr)
        xcb_disconnect(_connection);
}

void X11WindowReader::_setUp(int screenNumber)
{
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
    const XcbReply<xcb_intern_atom_reply_t> manager = xcbReply(xcb_intern_atom_reply, _connection, managerCookie);
    if (!interned || !manager) {
        _giveUp(QStringLiteral("the X server did not answer"));
        return;
    }
    _managerSelection = manager->atom;
    _hasClientPids = serverKnowsClientPids(_connection);
    // Windows made, shown or hidden at the top, and the window manager's
    // lists; the first pass reads everything there is already.
    watch(_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    _changes.structure = true;
}

void X11WindowReader::watch(xcb_window_t window, uint32_t events)
{
    uint32_t& watched = _watched[window];
    if ((watched & events) == events)
        return;
    watched |= events;
    xcb_change_window_attributes(_connection, window, XCB_CW_EVENT_MASK, &watched);
}

xcb_get_property_cookie_t X11WindowReader::askRoot(xcb_atom_t property, xcb_atom_t type, uint32_t length)
{
    return _get(_root, property, type, length);
}

xcb_get_property_cookie_t X11WindowReader::_get(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                uint32_t length)
{
    return xcb_get_property(_connection, 0, window, property, type, 0, length);
}

X11WindowReader::TreeRequests X11WindowReader::askTree()
{
    TreeRequests requests{xcb_query_tree(_connection, _root), xcb_get_selection_owner(_connection, _managerSelection),
                          std::nullopt};
    if (_hasClientPids) {
        // No client named: every client's process, in one reply.
        const xcb_res_client_id_spec_t everyone{XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        requests.clientPids = xcb_res_query_client_ids(_connection, 1, &everyone);
    }
    return requests;
}

// Under a reparenting manager the unmanaged windows are few: managed windows
// sit inside its frames.
std::vector<xcb_window_t> X11WindowReader::readTree(const TreeRequests& requests)
{
    const XcbReply<xcb_query_tree_reply_t> tree = xcbReply(xcb_query_tree_reply, _connection, requests.children);
    const XcbReply<xcb_get_selection_owner_reply_t> manager =
        xcbReply(xcb_get_selection_owner_reply, _connection, requests.manager);
    std::vector<xcb_window_t> unmanaged;
    if (tree) {
        const bool managed = manager && manager->owner != XCB_WINDOW_NONE;
        const uint32_t managerClient = managed ? manager->owner & _clientBits : 0;
        const std::span<const xcb_window_t> bottomUp(
            xcb_query_tree_children(tree.get()), static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
        std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;
        asked.reserve(bottomUp.size());
        for (auto window = bottomUp.rbegin(); window != bottomUp.rend(); ++window) {
            if (managed && (*window & _clientBits) == managerClient)
                continue;
            asked.emplace_back(*window, xcb_get_window_attributes(_connection, *window));
        }
        for (const auto& [window, cookie] : asked) {
            const XcbReply<xcb_get_window_attributes_reply_t> attributes =
                xcbReply(xcb_get_window_attributes_reply, _connection, cookie);
            if (attributes && attributes->override_redirect != 0 && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                unmanaged.push_back(window);
        }
    }
    _readClientPids(requests.clientPids);
    return unmanaged;
}

// A program's own subwindows are looked into this deep for others' windows.
std::vector<xcb_window_t> X11WindowReader::foreignChildren(std::span<const uint32_t> managed)
{
    constexpr int depth = 3;
    constexpr uint32_t holderEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::vector<std::pair<xcb_window_t, uint32_t>> level;
    for (const uint32_t window : managed)
        level.emplace_back(window, window & _clientBits);
    std::vector<xcb_window_t> foreign;
    for (int i = 0; i < depth && !level.empty(); ++i) {
        std::vector<std::pair<uint32_t, xcb_query_tree_cookie_t>> asked;
        asked.reserve(level.size());
        for (const auto& [window, client] : level) {
            watch(window, holderEvents);
            asked.emplace_back(client, xcb_query_tree(_connection, window));
        }
        level.clear();
        for (const auto& [client, cookie] : asked) {
            const XcbReply<xcb_query_tree_reply_t> tree = xcbReply(xcb_query_tree_reply, _connection, cookie);
            if (!tree)
                continue;
            // A frame hidden inside the window manager's own hides the window.
            if (i == 0 && tree->parent != _root)
                watch(tree->parent, holderEvents);
            const std::span<const xcb_window_t> children(xcb_query_tree_children(tree.get()),
                                                         static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
            // Children come bottom up; the list runs front to back.
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                if ((*child & _clientBits) != client)
                    foreign.push_back(*child);
                else
                    level.emplace_back(*child, client);
            }
        }
    }
    return foreign;
}

void X11WindowReader::_readClientPids(std::optional<xcb_res_query_client_ids_cookie_t> cookie)
{
    if (!cookie)
        return;
    const XcbReply<xcb_res_query_client_ids_reply_t> reply =
        xcbReply(xcb_res_query_client_ids_reply, _connection, *cookie);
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

uint32_t X11WindowReader::_clientPid(xcb_window_t window) const
{
    const auto found = _clientPids.find(window & _clientBits);
    return found == _clientPids.end() ? 0 : found->second;
}

void X11WindowReader::keepOnly(std::span<const uint32_t> managed, std::span<const xcb_window_t> unmanaged)
{
    std::erase_if(_identities, [&](const auto& entry) {
        return std::ranges::find(managed, entry.first) == managed.end() &&
               std::ranges::find(unmanaged, entry.first) == unmanaged.end();
    });
}

X11WindowReader::Requests X11WindowReader::ask(xcb_window_t window)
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
    return requests;
}

std::optional<X11Observation> X11WindowReader::read(const Requests& requests)
{
    std::optional<X11Appearance> appearance = _readAppearance(requests);
    if (requests.learning) {
        X11Identity learnt = _learn(requests, appearance.has_value());
        if (appearance)
            _identities[requests.window] = std::move(learnt);
    }
    if (!appearance)
        return std::nullopt;
    return X11Observation{std::move(*appearance), &_identities.at(requests.window)};
}

// None when the window is gone: the server has no geometry for it.
std::optional<X11Appearance> X11WindowReader::_readAppearance(const Requests& requests)
{
    X11Appearance appearance;
    const XcbProperty name(_connection, requests.name);
    const XcbProperty legacyName(_connection, requests.legacyName);
    if (!name.text().isEmpty())
        appearance.title = QString::fromUtf8(name.text());
    else if (legacyName.type() == _atoms.utf8String)
        appearance.title = QString::fromUtf8(legacyName.text());
    else
        appearance.title = QString::fromLatin1(legacyName.text());
    appearance.title = appearance.title.trimmed();

    appearance.desktop = XcbProperty(_connection, requests.desktop).first();

    // Whether the window is shown is the server's answer, not a property the
    // program could write itself (_NET_WM_STATE_HIDDEN, even WM_STATE).
    const XcbReply<xcb_get_window_attributes_reply_t> attributes =
        xcbReply(xcb_get_window_attributes_reply, _connection, requests.attributes);
    appearance.minimized = !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;

    const XcbReply<xcb_get_geometry_reply_t> geometry =
        xcbReply(xcb_get_geometry_reply, _connection, requests.geometry);
    if (geometry) {
        appearance.width = geometry->width;
        appearance.height = geometry->height;
    }
    if (!geometry)
        return std::nullopt;
    return appearance;
}

// Every reply is read even for a window that is gone, so none is left waiting.
X11Identity X11WindowReader::_learn(const Requests& requests, bool exists)
{
    X11Identity identity;
    identity.clientPid = _clientPid(requests.window);
    identity.claimsDesktopPart = _atoms.claimsDesktopPart(XcbProperty(_connection, requests.type).items());
    const XcbProperty pid(_connection, requests.pid);
    const XcbProperty machine(_connection, requests.machine);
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
    identity.presence = owner != 0 ? owner : (requests.window & _clientBits);
    ProcessProgram program = processProgram(owner);
    identity.path = std::move(program.path);
    identity.process = std::move(program.process);
    identity.script = std::move(program.script);
    identity.startedBeforeProgram = identity.claimsDesktopPart && _session.includes(owner, identity.path);
    return identity;
}

const X11Identity* X11WindowReader::known(xcb_window_t window) const
{
    const auto known = _identities.find(window);
    return known == _identities.end() ? nullptr : &known->second;
}

void X11WindowReader::unmap(xcb_window_t window)
{
    xcb_unmap_window(_connection, window);
    xcb_flush(_connection);
}

void X11WindowReader::sendToRoot(xcb_window_t window, xcb_atom_t message, std::array<uint32_t, 3> data)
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

// Reading the socket without waiting sends nothing to the server.
X11Changes X11WindowReader::takeChanges()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
        _note(*event);
        std::free(event);
    }
    return std::exchange(_changes, {});
}

// Errors of requests without replies are dropped with the events, so nothing
// piles up between calls.
void X11WindowReader::finishCall()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(_connection)) {
        _note(*event);
        std::free(event);
    }
    if (xcb_connection_has_error(_connection) != 0)
        _giveUp(QStringLiteral("lost the connection to the X server"));
}

void X11WindowReader::_note(const xcb_generic_event_t& event)
{
    // A destroyed window's id may be handed out again, to anyone.
    if ((event.response_type & ~0x80) == XCB_DESTROY_NOTIFY)
        _watched.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
    _changes.note(event, _root, _atoms);
}

void X11WindowReader::_giveUp(const QString& why)
{
    logWindowsUnwatched(why);
    xcb_disconnect(_connection);
    _connection = nullptr;
    _identities.clear();
    _watched.clear();
    _changes = {};
}
