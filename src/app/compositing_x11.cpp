#include "app/compositing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

bool compositing(const QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    // A compositing manager owns _NET_WM_CM_S<screen> while it runs (EWMH).
    const QList<QScreen*> screens = QGuiApplication::screens();
    const qsizetype screen = std::max<qsizetype>(0, screens.indexOf(window.screen()));
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (!reply)
        return false;
    const xcb_atom_t selection = reply->atom;
    std::free(reply);
    if (selection == XCB_ATOM_NONE)
        return false;
    auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}
