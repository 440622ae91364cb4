#include "support/desktop/x_session.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;
} // namespace

XSession::XSession()
{
    int screenNumber = 0;
    _connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(_connection) != 0) {
        xcb_disconnect(_connection);
        _connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(_connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    _root = screens.data->root;
}

XSession::~XSession()
{
    if (_connection != nullptr)
        xcb_disconnect(_connection);
}

xcb_atom_t XSession::atom(std::string_view name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        _connection, xcb_intern_atom(_connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<uint32_t> XSession::items(xcb_window_t window, std::string_view property)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        _connection, xcb_get_property(_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool XSession::has(xcb_window_t window, std::string_view property)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        _connection, xcb_get_property(_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

xcb_window_t XSession::createWindow(uint16_t width, uint16_t height, bool overrideRedirect)
{
    const xcb_window_t window = xcb_generate_id(_connection);
    // Painted: a compositor's XWayland shows a window only once it has content.
    const uint32_t values[] = {0xFFFFFFu, overrideRedirect ? 1u : 0u};
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, window, _root, 100, 100, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    return window;
}

void XSession::setItems(xcb_window_t window, std::string_view property, xcb_atom_t type,
                        const std::vector<uint32_t>& items)
{
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                        static_cast<uint32_t>(items.size()), items.data());
}

void XSession::setText(xcb_window_t window, std::string_view property, xcb_atom_t type, std::string_view text)
{
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 8,
                        static_cast<uint32_t>(text.size()), text.data());
}

void XSession::map(xcb_window_t window)
{
    xcb_map_window(_connection, window);
    xcb_flush(_connection);
}

void XSession::ask(xcb_window_t window, std::string_view message, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(message);
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(_connection, 0, _root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(_connection);
}

void XSession::killClientOf(xcb_window_t window)
{
    xcb_kill_client(_connection, window);
    xcb_flush(_connection);
}

void XSession::focus(xcb_window_t window)
{
    xcb_set_input_focus(_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    const Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
}

bool XSession::managed(xcb_window_t window)
{
    for (const uint32_t client : items(_root, "_NET_CLIENT_LIST_STACKING"))
        if (client == window)
            return has(window, "WM_STATE");
    return false;
}

bool XSession::viewable(xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(_connection, xcb_get_window_attributes(_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XSession::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
