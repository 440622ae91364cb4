// The X11 tracker keeps what it read and reads again what the server's
// events name: whatever changes after a tick shows at the very next one.
#include "services/monitor/window_tracker.h"

#include "support/desktop/x_session.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

std::optional<WindowInfo> find(const QList<WindowInfo>& windows, xcb_window_t window)
{
    for (const WindowInfo& listed : windows)
        if (listed.handle == window)
            return listed;
    return std::nullopt;
}

class X11ChangesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(_x.ok()) << "these tests need an X desktop with a window manager (DISPLAY)";
        ASSERT_TRUE(_other.ok());
        _tracker = createWindowTracker();
    }

    // Larger than any popup: listed as soon as the tracker sees it.
    xcb_window_t openTitled(const std::string& title)
    {
        const xcb_window_t window = _x.createWindow(900, 700);
        _x.setText(window, "_NET_WM_NAME", _x.atom("UTF8_STRING"), title);
        _x.map(window);
        EXPECT_TRUE(_x.waitFor([&] { return _x.managed(window); }));
        EXPECT_TRUE(waitUntil([&] { return listed(window).has_value(); }));
        return window;
    }

    std::optional<WindowInfo> listed(xcb_window_t window) { return find(_tracker->allWindows(), window); }

    // A round trip: the server has taken what the client sent, and the
    // events it caused are on their way.
    static void settle(XSession& session) { session.has(session.root(), "_NET_CLIENT_LIST"); }

    XSession _x;
    XSession _other;
    std::unique_ptr<WindowTracker> _tracker;
};

TEST_F(X11ChangesTest, WhatAWindowShowsAfterATickIsSeenAtTheNext)
{
    const xcb_window_t window = openTitled("Chapter 1");
    // Ticks with nothing changed between them keep the same answer.
    EXPECT_EQ(listed(window)->title, QStringLiteral("Chapter 1"));
    EXPECT_EQ(listed(window)->title, QStringLiteral("Chapter 1"));

    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool(const std::optional<WindowInfo>&)> seen;
    } cases[] = {
        {"retitled", [&] { _x.setText(window, "_NET_WM_NAME", _x.atom("UTF8_STRING"), "Chapter 2"); },
         [](const auto& listed) { return listed && listed->title == QStringLiteral("Chapter 2"); }},
        {"titled only the old way",
         [&] {
             xcb_delete_property(_x.connection(), window, _x.atom("_NET_WM_NAME"));
             _x.setText(window, "WM_NAME", XCB_ATOM_STRING, "Chapter 3");
         },
         [](const auto& listed) { return listed && listed->title == QStringLiteral("Chapter 3"); }},
        {"closed", [&] { xcb_destroy_window(_x.connection(), window); }, [](const auto& listed) { return !listed; }},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        step.change();
        settle(_x);
        EXPECT_TRUE(step.seen(listed(window)));
    }
}

// Windows made inside a program's window after the tracker first looked are
// no more hidden than those there from the start.
TEST_F(X11ChangesTest, AWindowMadeLaterInsideAnotherClientsWindowIsListedAndGoesWhenClosed)
{
    const xcb_window_t host = openTitled("Host");
    const xcb_window_t guest = xcb_generate_id(_other.connection());
    const uint32_t white = 0xFFFFFFu;
    xcb_create_window(_other.connection(), XCB_COPY_FROM_PARENT, guest, host, 0, 0, 850, 650, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &white);
    _other.setText(guest, "_NET_WM_NAME", _other.atom("UTF8_STRING"), "Guest");
    _other.map(guest);
    settle(_other);
    const std::optional<WindowInfo> seen = listed(guest);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, QStringLiteral("Guest"));

    _other.setText(guest, "_NET_WM_NAME", _other.atom("UTF8_STRING"), "Guest, retitled");
    settle(_other);
    EXPECT_EQ(listed(guest).value_or(WindowInfo{}).title, QStringLiteral("Guest, retitled"));

    xcb_destroy_window(_other.connection(), guest);
    settle(_other);
    EXPECT_FALSE(listed(guest));
    EXPECT_TRUE(listed(host));
}

// What bypasses the window manager is seen at the next tick once shown, and
// gone from it once taken down.
TEST_F(X11ChangesTest, AnUnmanagedWindowShownAndTakenDownIsSeenAtTheNextTick)
{
    const xcb_window_t window = _x.createWindow(900, 700, true);
    _x.setText(window, "_NET_WM_NAME", _x.atom("UTF8_STRING"), "Overlay");
    EXPECT_FALSE(listed(window));
    _x.map(window);
    settle(_x);
    EXPECT_TRUE(listed(window));
    xcb_unmap_window(_x.connection(), window);
    settle(_x);
    EXPECT_FALSE(listed(window));
}

} // namespace
