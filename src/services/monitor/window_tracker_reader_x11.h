#pragma once

#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_changes_x11.h"
#include "services/monitor/window_tracker_desktop_session_linux.h"
#include "services/monitor/window_tracker_rule.h"
#include "services/monitor/window_tracker_xcb_x11.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

// What cannot change while a window lives, learnt the first time it is seen.
struct X11Identity {
    // The process of the window's X client as the server knew it then. A
    // different one later means the window id has been handed to a new client.
    uint32_t clientPid = 0;
    // Typed a dock or the desktop background.
    bool claimsDesktopPart = false;
    bool startedBeforeProgram = false;
    // WindowTraits::presence: the owning process, else the X client.
    quint64 presence = 0;
    QString path;
    QString process;
    QString script;
};

// What a window shows at this moment.
struct X11Appearance {
    QString title;
    // Not viewable: unmapped, or inside an unmapped frame.
    bool minimized = false;
    std::optional<uint32_t> desktop;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct X11Observation {
    X11Appearance appearance;
    const X11Identity* identity;

    WindowTraits traits() const;
    WindowInfo describe(xcb_window_t window) const;
};

// The X server's answers about its windows, on a connection of its own so
// they do not depend on which platform plugin Qt runs on. A caller sends
// every request of a pass before it reads the first reply, and reads the
// replies in the order asked.
//
// What a window says of itself is never what names its program: that is the
// process the X server knows for its client, and it is minimised only when it
// is not viewable.
class X11WindowReader {
  public:
    // The requests about one window, sent together.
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
    };

    // The root's children with the window manager's owner, and every
    // client's process, asked for at the start of a pass.
    struct TreeRequests {
        xcb_query_tree_cookie_t children{};
        xcb_get_selection_owner_cookie_t manager{};
        std::optional<xcb_res_query_client_ids_cookie_t> clientPids;
    };

    // programProcess's start is the program's, for telling the desktop
    // session's panels from windows that only say they are one.
    explicit X11WindowReader(uint32_t programProcess);
    ~X11WindowReader();
    X11WindowReader(const X11WindowReader&) = delete;
    X11WindowReader& operator=(const X11WindowReader&) = delete;

    // False when no X server answered, and once the connection is lost.
    bool connected() const { return _connection != nullptr; }
    xcb_window_t root() const { return _root; }
    const X11Atoms& atoms() const { return _atoms; }

    xcb_get_property_cookie_t askRoot(xcb_atom_t property, xcb_atom_t type, uint32_t length);
    XcbProperty property(xcb_get_property_cookie_t cookie) const { return {_connection, cookie}; }
    TreeRequests askTree();
    // The viewable override-redirect children of the root, front to back,
    // leaving out the window manager's own.
    std::vector<xcb_window_t> readTree(const TreeRequests& requests);
    // The shown windows of other X clients inside the managed windows:
    // reparented into one, or made in one (or in one of its own subwindows).
    // Each is a program's window as much as a top-level one. Every window
    // looked into, and each managed window's frame, is watched from then on.
    std::vector<xcb_window_t> foreignChildren(std::span<const uint32_t> managed);
    // Asks the server for a window's events (added to those asked before),
    // before anything about it is read, so no change after the read is missed.
    void watch(xcb_window_t window, uint32_t events);
    // Forgets the windows on neither list.
    void keepOnly(std::span<const uint32_t> managed, std::span<const xcb_window_t> unmanaged);
    Requests ask(xcb_window_t window);
    // Every reply of one window, in the order asked; none when it is gone.
    std::optional<X11Observation> read(const Requests& requests);
    // What was learnt of a window seen before; none when it is not known.
    const X11Identity* known(xcb_window_t window) const;
    // Takes a window off the screen, whoever it belongs to.
    void unmap(xcb_window_t window);

    // A client message to the window manager about a window.
    void sendToRoot(xcb_window_t window, xcb_atom_t message, std::array<uint32_t, 3> data);
    // What the events the server has sent since the last call say has
    // changed; no request is sent for it.
    X11Changes takeChanges();
    // Ends a call to the tracker: the events queued meanwhile are kept for
    // the next, and a lost connection is given up.
    void finishCall();

  private:
    xcb_get_property_cookie_t _get(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t length);
    void _setUp(int screenNumber);
    void _readClientPids(std::optional<xcb_res_query_client_ids_cookie_t> cookie);
    uint32_t _clientPid(xcb_window_t window) const;
    std::optional<X11Appearance> _readAppearance(const Requests& requests);
    X11Identity _learn(const Requests& requests, bool exists);
    void _note(const xcb_generic_event_t& event);
    void _giveUp(const QString& why);

    xcb_connection_t* _connection = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    // The bits of a resource id that name the client owning it.
    uint32_t _clientBits = 0;
    bool _hasClientPids = false;
    QByteArray _hostName;
    X11Atoms _atoms;
    // Held by the window manager of this screen (ICCCM): its owner names the
    // manager's client, whose own windows (frames, menus) are no programs.
    xcb_atom_t _managerSelection = XCB_ATOM_NONE;
    DesktopSession _session;
    std::unordered_map<uint32_t, uint32_t> _clientPids;
    std::unordered_map<xcb_window_t, X11Identity> _identities;
    // The events asked for on each window so far.
    std::unordered_map<xcb_window_t, uint32_t> _watched;
    X11Changes _changes;
};
