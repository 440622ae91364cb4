#include "services/monitor/window_tracker_changes_x11.h"

namespace {

bool isTitleOrDesktop(xcb_atom_t property, const X11Atoms& atoms)
{
    return property == atoms.name || property == XCB_ATOM_WM_NAME || property == atoms.desktop;
}

void notePropertyChange(X11Changes& changes, const xcb_property_notify_event_t& event, xcb_window_t root,
                        const X11Atoms& atoms)
{
    if (event.window == root) {
        if (event.atom == atoms.clientListStacking || event.atom == atoms.currentDesktop)
            changes.structure = true;
        else if (event.atom == atoms.activeWindow)
            changes.active = true;
        return;
    }
    // A window's type, process and machine are learnt once, when it is new.
    if (isTitleOrDesktop(event.atom, atoms))
        changes.windows.insert(event.window);
}

} // namespace

void X11Changes::note(const xcb_generic_event_t& event, xcb_window_t root, const X11Atoms& atoms)
{
    switch (event.response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY:
        notePropertyChange(*this, reinterpret_cast<const xcb_property_notify_event_t&>(event), root, atoms);
        break;
    case XCB_CONFIGURE_NOTIFY: {
        // Among the root's children the order is what lies in front; inside
        // a window only the size counts.
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.event == root)
            structure = true;
        else
            windows.insert(configure.window);
        break;
    }
    // Showing or hiding a window changes whether all inside it is shown.
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        structure = true;
        break;
    default:
        // Errors of requests without replies (a window gone before it could
        // be minimised) need nothing.
        break;
    }
}
