#include "app/window_states.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct FreeReply {
    void operator()(void* reply) const { free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

struct Atoms {
    xcb_atom_t state, skipTaskbar, skipPager, above, wmState;
};

std::vector<xcb_atom_t> statesOf(xcb_connection_t* connection, xcb_window_t id, const Atoms& atoms)
{
    std::vector<xcb_atom_t> states;
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atoms.state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* items = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(items, items + xcb_get_property_value_length(reply.get()) / 4);
    }
    return states;
}

bool holds(const std::vector<xcb_atom_t>& states, xcb_atom_t wanted)
{
    return std::find(states.begin(), states.end(), wanted) != states.end();
}

// A window that is not mapped is described by its property, which the
// window manager reads when it maps it.
void writeState(xcb_connection_t* connection, xcb_window_t id, const Atoms& atoms, bool shown)
{
    std::vector<xcb_atom_t> states;
    for (const xcb_atom_t state : statesOf(connection, id, atoms)) {
        if (state != atoms.skipTaskbar && state != atoms.skipPager)
            states.push_back(state);
    }
    if (!shown) {
        states.push_back(atoms.skipTaskbar);
        states.push_back(atoms.skipPager);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
}

// A mapped window is changed by asking the window manager.
void askManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t id, xcb_atom_t state, bool on,
                xcb_atom_t first, xcb_atom_t second)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = on ? 1 : 0; // add : remove
    message.data.data32[1] = first;
    message.data.data32[2] = second;
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// A window the toolkit has shown that is neither on screen nor held by the
// window manager: the manager was still letting go of it from an earlier
// hide when the new map request came, and dropped the request.
bool droppedByManager(xcb_connection_t* connection, xcb_window_t id, const Atoms& atoms)
{
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return false;
    const ReplyPointer<xcb_get_property_reply_t> held(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, atoms.wmState, XCB_ATOM_ANY, 0, 2), nullptr));
    return held && held->type == XCB_ATOM_NONE;
}

// Keeps looking until the window manager has the window as wanted: on screen,
// in or out of the taskbar, above the others or not. The manager forgets the
// states of a window it unmaps, may do so after they were written, and on a
// busy machine may drop a map that came while it was letting the window go;
// so the window is mapped and the states are asked for again until two looks
// in a row agree, for a few seconds at most.
class ManagerWatch : public QObject {
public:
    ManagerWatch(QWindow* window, xcb_connection_t* connection, Atoms atoms, bool shownInTaskbar, bool above)
        : QObject(window), _window(window), _connection(connection), _atoms(atoms), _shownInTaskbar(shownInTaskbar),
          _above(above)
    {
        _root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        window->installEventFilter(this);
        _check.setInterval(checkEveryMs);
        connect(&_check, &QTimer::timeout, this, &ManagerWatch::_look);
        _start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && _window->isExposed()) {
            _ask();
            _start();
        }
        return false;
    }

private:
    static constexpr int checkEveryMs = 250;
    static constexpr int maxChecks = 20;
    // The manager may still be working through an older request: one
    // agreeing look is not enough.
    static constexpr int agreeingLooks = 2;

    xcb_window_t _id() const { return xcb_window_t(_window->winId()); }

    void _start()
    {
        _checks = 0;
        _agreeing = 0;
        _unmappedLooks = 0;
        _check.start();
    }

    void _ask()
    {
        askManager(_connection, _root, _id(), _atoms.state, !_shownInTaskbar, _atoms.skipTaskbar, _atoms.skipPager);
        askManager(_connection, _root, _id(), _atoms.state, _above, _atoms.above, XCB_ATOM_NONE);
        xcb_flush(_connection);
    }

    void _look()
    {
        if (!_window->isVisible()) {
            _check.stop();
            return;
        }
        if (droppedByManager(_connection, _id(), _atoms)) {
            _agreeing = 0;
            // A map request on its way looks the same for a moment.
            if (++_unmappedLooks >= agreeingLooks) {
                _unmappedLooks = 0;
                writeState(_connection, _id(), _atoms, _shownInTaskbar);
                xcb_map_window(_connection, _id());
                xcb_flush(_connection);
            }
        } else {
            _unmappedLooks = 0;
            const std::vector<xcb_atom_t> states = statesOf(_connection, _id(), _atoms);
            if (holds(states, _atoms.skipTaskbar) == !_shownInTaskbar && holds(states, _atoms.above) == _above) {
                ++_agreeing;
            } else {
                _agreeing = 0;
                _ask();
            }
        }
        if (_agreeing >= agreeingLooks || ++_checks >= maxChecks)
            _check.stop();
    }

    QWindow* _window;
    xcb_connection_t* _connection;
    Atoms _atoms;
    xcb_window_t _root = XCB_WINDOW_NONE;
    bool _shownInTaskbar;
    bool _above;
    QTimer _check;
    int _checks = 0;
    int _agreeing = 0;
    int _unmappedLooks = 0;
};

} // namespace

void applyWindowStates(QWidget& window, bool shownInTaskbar)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    // A change of window type gives the widget a new native window behind its
    // back: ask the window itself, not the widget's remembered id.
    window.winId();
    QWindow* handle = window.windowHandle();
    const Atoms atoms{atom(connection, "_NET_WM_STATE"), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                      atom(connection, "_NET_WM_STATE_SKIP_PAGER"), atom(connection, "_NET_WM_STATE_ABOVE"),
                      atom(connection, "WM_STATE")};
    writeState(connection, xcb_window_t(handle->winId()), atoms, shownInTaskbar);
    xcb_flush(connection);
    for (ManagerWatch* earlier : handle->findChildren<ManagerWatch*>(Qt::FindDirectChildrenOnly))
        delete earlier;
    new ManagerWatch(handle, connection, atoms, shownInTaskbar,
                     window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
