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
// Prints "<role> <window id>" per window once the window manager lists them
// and they are shown, then "ready", and lives until its standard input closes.

#include "support/desktop/x_session.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <cctype>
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
        const xcb_window_t window = makeWindow(x, title, 300, kind == "strip" ? 1 : 200);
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
        } else if (kind != "normal" && kind != "strip" && kind != "orphan" && kind != "claims-hidden") {
            std::fprintf(stderr, "window_tracker_helper: unknown kind %s\n", kind.c_str());
            return 2;
        }
        made = {{"main", window}};
    }

    if (kind != "override") {
        for (const Made& one : made)
            x.map(one.window);
        for (const Made& one : made) {
            if (!x.waitFor([&] { return x.managed(one.window) && x.viewable(one.window); })) {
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
