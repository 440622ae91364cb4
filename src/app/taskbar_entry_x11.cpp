/*
 * Sets or clears the two skip hints in a window's _NET_WM_STATE property: it reads the list,
 * filters it and writes the whole list back. Without an X11 connection it does nothing.
 */
#include "app/taskbar_entry.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create an unknown name, so a missing reply is what leads to
    // XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return found;
}

} // namespace

void setShownInTaskbar(QWidget& window, bool shown)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(connection, "_NET_WM_STATE_SKIP_PAGER");

    // The toolkit merges what it finds here with its own states when it maps
    // the window, so the entry survives the next show.
    std::vector<xcb_atom_t> states;
    // The length counts 32-bit units, so up to 1024 atoms are read.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* items = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The value length is in bytes, four to an atom: 12 bytes are three states.
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                // Both hints are dropped first, so repeated calls add no duplicates and showing
                // needs no further step.
                if (items[i] != skipTaskbar && items[i] != skipPager)
                    states.push_back(items[i]);
            }
        }
        free(reply);
    }
    if (!shown) {
        states.push_back(skipTaskbar);
        states.push_back(skipPager);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    // xcb buffers requests; without the flush the change could wait unsent.
    xcb_flush(connection);
}
