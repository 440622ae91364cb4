#include "app/window_states.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <functional>
#include <vector>

namespace {

constexpr int askAgainMs = 250;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return found;
}

struct Atoms {
    xcb_atom_t state, skipTaskbar, skipPager, above;
};

// A window that is not mapped is described by its property, which the
// window manager reads when it maps it.
void writeState(xcb_connection_t* connection, xcb_window_t id, const Atoms& atoms, bool shown)
{
    std::vector<xcb_atom_t> states;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, id, atoms.state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* items = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                if (items[i] != atoms.skipTaskbar && items[i] != atoms.skipPager)
                    states.push_back(items[i]);
            }
        }
        free(reply);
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

// The window manager forgets the states of a window it unmaps, and it may do
// so after the toolkit and this file wrote them: ask again each time the
// window comes on screen, until other states are wanted.
class AskWhenExposed : public QObject {
public:
    AskWhenExposed(QWindow* window, std::function<void()> ask) : QObject(window), _ask(std::move(ask))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            _ask();
            // An expose left over from before the window was hidden comes
            // before the manager has taken the window again: ask once more.
            QTimer::singleShot(askAgainMs, this, _ask);
        }
        return false;
    }

private:
    std::function<void()> _ask;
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
    const auto id = xcb_window_t(handle->winId());
    const Atoms atoms{atom(connection, "_NET_WM_STATE"), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                      atom(connection, "_NET_WM_STATE_SKIP_PAGER"), atom(connection, "_NET_WM_STATE_ABOVE")};
    const bool above = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    writeState(connection, id, atoms, shownInTaskbar);
    for (AskWhenExposed* earlier : handle->findChildren<AskWhenExposed*>(Qt::FindDirectChildrenOnly))
        delete earlier;
    new AskWhenExposed(handle, [connection, root, handle, atoms, shownInTaskbar, above] {
        const auto mapped = xcb_window_t(handle->winId());
        askManager(connection, root, mapped, atoms.state, !shownInTaskbar, atoms.skipTaskbar, atoms.skipPager);
        askManager(connection, root, mapped, atoms.state, above, atoms.above, XCB_ATOM_NONE);
        xcb_flush(connection);
    });
    xcb_flush(connection);
}
