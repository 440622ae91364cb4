// A program with windows of one kind, for the window tracker's tests:
//   window_tracker_helper <kind> [title] [argument] [lifetime]
// Kinds: normal, dock, panel (a dock keeping the bottom edge of the screen),
// utility, splash, desktop, skip-taskbar, strip (1 px
// high), transient (a main window and a dialog for it, untitled unless the
// argument gives the dialog's title), elsewhere (claims to run on another
// machine with its parent's process number), claims-pid (claims to be the
// local process the argument names, by default its parent), claims-hidden
// (says it is hidden and iconic while it is shown), orphan (leaves its window
// behind when it ends), override (a window the window manager leaves alone,
// of the argument's size such as 1280x800, typed as a menu when the title
// begins with "Menu", and taken down again after the lifetime in
// milliseconds when one is given, saying "gone <milliseconds it was up>").
// sized (a window of the argument's size), inside (a window made inside the
// window the argument names, by its number), reparented (a window of its own,
// then taken down, moved into the window the argument names and shown
// again), flicker (a window of the argument's size shown 1.8 s and hidden
// 1.2 s over and over), recreate (a new window of the argument's size every
// 1.5 s, each living 1.8 s, so one is always up).
// Prints "<role> <window id>" per window once the window manager lists them
// and they are shown, then "ready", and lives until its standard input closes.

#include "support/desktop/x_session.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Made {
    std::string role;
    xcb_window_t window;
};

std::string hostName()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

xcb_window_t makeWindow(XSession& x, const std::string& title, uint16_t width, uint16_t height)
{
    const xcb_window_t window = x.createWindow(width, height);
    const std::string windowClass = std::string("window_tracker_helper") + '\0' + "WindowTrackerHelper" + '\0';
    x.setText(window, "WM_CLASS", XCB_ATOM_STRING, windowClass);
    x.setItems(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {static_cast<uint32_t>(getpid())});
    x.setText(window, "WM_CLIENT_MACHINE", XCB_ATOM_STRING, hostName());
    if (!title.empty()) {
        x.setText(window, "_NET_WM_NAME", x.atom("UTF8_STRING"), title);
        x.setText(window, "WM_NAME", XCB_ATOM_STRING, title);
    }
    return window;
}

void setType(XSession& x, xcb_window_t window, const std::string& type)
{
    x.setItems(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {x.atom("_NET_WM_WINDOW_TYPE_" + type)});
}

std::pair<uint16_t, uint16_t> sizeOf(const std::string& argument, unsigned width, unsigned height)
{
    std::sscanf(argument.c_str(), "%ux%u", &width, &height);
    return {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

void roundTrip(XSession& x)
{
    std::free(xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr));
}

// A window in another one, as a client may make it there or move it there.
xcb_window_t windowInside(XSession& x, const std::string& kind, const std::string& title, xcb_window_t parent)
{
    if (kind == "reparented") {
        const xcb_window_t window = makeWindow(x, title, 300, 200);
        x.map(window);
        x.waitFor([&] { return x.managed(window) && x.viewable(window); });
        xcb_unmap_window(x.connection(), window);
        x.waitFor([&] { return !x.managed(window); });
        xcb_reparent_window(x.connection(), window, parent, 10, 10);
        x.map(window);
        return window;
    }
    const xcb_window_t window = xcb_generate_id(x.connection());
    xcb_create_window(x.connection(), XCB_COPY_FROM_PARENT, window, parent, 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    x.setText(window, "_NET_WM_NAME", x.atom("UTF8_STRING"), title);
    x.map(window);
    return window;
}

// Windows that come and go until the flag is set: one shown and hidden
// (flicker), or one made anew before the last is gone (recreate).
void keepComingBack(XSession& x, const std::string& kind, const std::string& title, std::pair<uint16_t, uint16_t> size,
                    const std::atomic<bool>& stop)
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    if (kind == "flicker") {
        const xcb_window_t window = makeWindow(x, title, size.first, size.second);
        while (!stop) {
            x.map(window);
            roundTrip(x);
            std::this_thread::sleep_for(1800ms);
            xcb_unmap_window(x.connection(), window);
            roundTrip(x);
            std::this_thread::sleep_for(1200ms);
        }
        return;
    }
    std::vector<std::pair<xcb_window_t, Clock::time_point>> up;
    Clock::time_point next = Clock::now();
    while (!stop) {
        const Clock::time_point now = Clock::now();
        if (now >= next) {
            const xcb_window_t window = makeWindow(x, title, size.first, size.second);
            x.map(window);
            up.emplace_back(window, now);
            next = now + 1500ms;
        }
        std::erase_if(up, [&](const auto& one) {
            const bool old = now - one.second >= 1800ms;
            if (old)
                xcb_destroy_window(x.connection(), one.first);
            return old;
        });
        roundTrip(x);
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "normal";
    const std::string title = argc > 2 ? argv[2] : "";
    const std::string argument = argc > 3 ? argv[3] : "";
    const int lifetimeMs = argc > 4 ? std::atoi(argv[4]) : 0;
    XSession x;
    if (!x.ok()) {
        std::fprintf(stderr, "window_tracker_helper: no X server\n");
        return 2;
    }

    std::vector<Made> made;
    std::chrono::steady_clock::time_point shown;
    if (kind == "flicker" || kind == "recreate") {
        std::atomic<bool> stop = false;
        std::thread moving(keepComingBack, std::ref(x), kind, title, sizeOf(argument, 400, 300), std::cref(stop));
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        stop = true;
        moving.join();
        return 0;
    }
    if (kind == "inside" || kind == "reparented") {
        const xcb_window_t window = windowInside(x, kind, title, static_cast<xcb_window_t>(std::stoul(argument)));
        if (!x.waitFor([&] { return x.viewable(window); })) {
            std::fprintf(stderr, "window_tracker_helper: window %u never showed inside\n", window);
            return 3;
        }
        std::cout << "main " << window << "\nready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (kind == "transient") {
        const xcb_window_t main = makeWindow(x, title, 300, 200);
        const xcb_window_t dialog = makeWindow(x, argument, 320, 240);
        setType(x, dialog, "DIALOG");
        x.setItems(dialog, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, {main});
        made = {{"main", main}, {"dialog", dialog}};
    } else if (kind == "override") {
        unsigned width = 1280;
        unsigned height = 800;
        std::sscanf(argument.c_str(), "%ux%u", &width, &height);
        const xcb_window_t window = x.createWindow(static_cast<uint16_t>(width), static_cast<uint16_t>(height), true);
        x.setItems(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {static_cast<uint32_t>(getpid())});
        x.setText(window, "_NET_WM_NAME", x.atom("UTF8_STRING"), title);
        if (title.rfind("Menu", 0) == 0)
            setType(x, window, "POPUP_MENU");
        x.map(window);
        if (!x.waitFor([&] { return x.viewable(window); })) {
            std::fprintf(stderr, "window_tracker_helper: window %u never showed\n", window);
            return 3;
        }
        made = {{"main", window}};
        shown = std::chrono::steady_clock::now();
    } else {
        const auto [width, height] = kind == "sized" ? sizeOf(argument, 300, 200)
                                                     : std::pair<uint16_t, uint16_t>{300, kind == "strip" ? 1 : 200};
        const xcb_window_t window = makeWindow(x, title, width, height);
        if (kind == "dock" || kind == "utility" || kind == "splash" || kind == "desktop") {
            std::string type = kind;
            for (char& c : type)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            setType(x, window, type);
        } else if (kind == "panel") {
            setType(x, window, "DOCK");
            x.setItems(window, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL, {0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 299});
        } else if (kind == "skip-taskbar") {
            x.setItems(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {x.atom("_NET_WM_STATE_SKIP_TASKBAR")});
        } else if (kind == "elsewhere") {
            x.setItems(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {static_cast<uint32_t>(getppid())});
            x.setText(window, "WM_CLIENT_MACHINE", XCB_ATOM_STRING, "elsewhere.invalid");
        } else if (kind == "claims-pid") {
            const uint32_t claimed = argument.empty() ? static_cast<uint32_t>(getppid())
                                                      : static_cast<uint32_t>(std::stoul(argument));
            x.setItems(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {claimed});
        } else if (kind != "normal" && kind != "strip" && kind != "sized" && kind != "orphan" && kind != "claims-hidden") {
            std::fprintf(stderr, "window_tracker_helper: unknown kind %s\n", kind.c_str());
            return 2;
        }
        made = {{"main", window}};
    }

    if (kind != "override") {
        const bool listsClients = x.has(x.root(), "_NET_CLIENT_LIST");
        for (const Made& one : made)
            x.map(one.window);
        for (const Made& one : made) {
            // A window manager that keeps no client list (that of some
            // compositors' XWayland) shows the window when it takes it.
            if (!x.waitFor([&] { return (x.managed(one.window) || !listsClients) && x.viewable(one.window); })) {
                std::fprintf(stderr, "window_tracker_helper: the window manager did not take window %u\n",
                             one.window);
                return 3;
            }
        }
    }
    if (kind == "claims-hidden") {
        // Written once the window manager has set its own state, which it
        // would otherwise replace.
        const xcb_window_t window = made.front().window;
        x.setItems(window, "_NET_WM_STATE", XCB_ATOM_ATOM, {x.atom("_NET_WM_STATE_HIDDEN")});
        x.setItems(window, "WM_STATE", x.atom("WM_STATE"), {3, XCB_WINDOW_NONE});
        std::free(xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr));
    }
    for (const Made& one : made)
        std::cout << one.role << ' ' << one.window << '\n';
    std::cout << "ready" << std::endl;
    if (kind == "override" && lifetimeMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(lifetimeMs));
        xcb_unmap_window(x.connection(), made.front().window);
        // A round trip: the server has taken the window down.
        std::free(xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr));
        const auto up = std::chrono::steady_clock::now() - shown;
        std::cout << "gone " << std::chrono::duration_cast<std::chrono::milliseconds>(up).count() << std::endl;
    }

    if (kind == "orphan") {
        xcb_set_close_down_mode(x.connection(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        // A round trip: the server must have taken the request before the
        // connection closes.
        std::free(xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr));
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
