#include "services/monitor/window_tracker_xcb_x11.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

XcbProperty::XcbProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
    : _reply(xcbReply(xcb_get_property_reply, connection, cookie))
{
}

std::span<const uint32_t> XcbProperty::items() const
{
    if (!_reply || _reply->format != 32)
        return {};
    return {static_cast<const uint32_t*>(xcb_get_property_value(_reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(_reply.get())) / sizeof(uint32_t)};
}

std::optional<uint32_t> XcbProperty::first() const
{
    const std::span<const uint32_t> values = items();
    if (values.empty())
        return std::nullopt;
    return values.front();
}

QByteArrayView XcbProperty::text() const
{
    if (!_reply || _reply->format != 8)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(_reply.get())),
            xcb_get_property_value_length(_reply.get())};
}

bool X11Atoms::claimsDesktopPart(std::span<const uint32_t> types) const
{
    return std::ranges::any_of(types, [this](uint32_t type) { return type == typeDesktop || type == typeDock; });
}

bool internAtoms(xcb_connection_t* connection, X11Atoms& atoms)
{
    std::vector<std::pair<const char*, xcb_atom_t*>> wanted = {
        {"UTF8_STRING", &atoms.utf8String},
        {"WM_CHANGE_STATE", &atoms.wmChangeState},
        {"_NET_ACTIVE_WINDOW", &atoms.activeWindow},
        {"_NET_CLIENT_LIST_STACKING", &atoms.clientListStacking},
        {"_NET_CURRENT_DESKTOP", &atoms.currentDesktop},
        {"_NET_WM_NAME", &atoms.name},
        {"_NET_WM_PID", &atoms.pid},
        {"_NET_WM_DESKTOP", &atoms.desktop},
        {"_NET_WM_WINDOW_TYPE", &atoms.windowType},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &atoms.typeDesktop},
        {"_NET_WM_WINDOW_TYPE_DOCK", &atoms.typeDock},
    };

    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(wanted.size());
    for (const auto& [name, atom] : wanted)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name));
    bool complete = true;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply = xcbReply(xcb_intern_atom_reply, connection, cookies[i]);
        if (reply)
            *wanted[i].second = reply->atom;
        else
            complete = false;
    }
    return complete;
}
