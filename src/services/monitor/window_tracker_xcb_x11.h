#pragma once

#include <xcb/xcb.h>

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

// Owners for what xcb hands out, so that no reply (and no error the server
// sent instead) is left unfreed on any path.

struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// The reply to one request; none when the server answered with an error,
// which is dropped.
template <typename T, typename Cookie>
XcbReply<T> xcbReply(T* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* connection,
                     Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    XcbReply<T> reply(read(connection, cookie, &error));
    std::free(error);
    return reply;
}

// One property of one window as the server answered; empty when the window
// has no such property (of the asked type) or is gone.
class XcbProperty {
  public:
    XcbProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie);

    xcb_atom_t type() const { return _reply ? _reply->type : xcb_atom_t{XCB_ATOM_NONE}; }
    // Items of a 32-bit property: cardinals, atoms or windows.
    std::span<const uint32_t> items() const;
    std::optional<uint32_t> first() const;
    QByteArrayView text() const;

  private:
    XcbReply<xcb_get_property_reply_t> _reply;
};

// The atoms the window tracker asks about, interned once per connection.
struct X11Atoms {
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t name = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t desktop = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;

    // Whether a window of these types says it is a dock or the desktop background.
    bool claimsDesktopPart(std::span<const uint32_t> types) const;
};

// False when the server left any of them unanswered.
bool internAtoms(xcb_connection_t* connection, X11Atoms& atoms);
