#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A plain xcb connection for the window tracker's tests and their helper
// program: makes windows of every kind, reads and writes their properties and
// asks the window manager for what a user would do (another desktop, focus).
class XSession {
  public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return _connection != nullptr; }
    xcb_connection_t* connection() const { return _connection; }
    xcb_window_t root() const { return _root; }

    xcb_atom_t atom(std::string_view name);
    // Items of a 32-bit property; empty when there is none.
    std::vector<uint32_t> items(xcb_window_t window, std::string_view property);
    bool has(xcb_window_t window, std::string_view property);

    // An override-redirect window is one the window manager leaves alone.
    xcb_window_t createWindow(uint16_t width, uint16_t height, bool overrideRedirect = false);
    void setItems(xcb_window_t window, std::string_view property, xcb_atom_t type, const std::vector<uint32_t>& items);
    void setText(xcb_window_t window, std::string_view property, xcb_atom_t type, std::string_view text);
    void map(xcb_window_t window);
    // The client message a pager or taskbar sends the window manager.
    void ask(xcb_window_t window, std::string_view message, std::array<uint32_t, 5> data);
    // Ends what a client left behind when it went.
    void killClientOf(xcb_window_t window);
    // The input focus, as any client may set it, without the window manager;
    // done when this returns.
    void focus(xcb_window_t window);

    // Whether the window manager has taken the window and lists it among its clients.
    bool managed(xcb_window_t window);
    bool viewable(xcb_window_t window);
    // Polls the server (no event loop) until the condition holds; true when it did.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

  private:
    xcb_connection_t* _connection = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
};
