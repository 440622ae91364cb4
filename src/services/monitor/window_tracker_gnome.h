#pragma once

#include <QString>

#include <functional>
#include <optional>

// GNOME Shell shows an ordinary program none of the other programs' windows;
// the program brings a small shell extension of its own ("window watch") that
// does, on the user's session bus. This is what the program knows of it.
namespace gnome_window_watch {
inline constexpr char uuid[] = "window-watch@quorvel.app";
inline constexpr char service[] = "app.quorvel.WindowWatch";
inline constexpr char path[] = "/app/quorvel/WindowWatch";
inline constexpr char interface[] = "app.quorvel.WindowWatch";
} // namespace gnome_window_watch

// How far the window watch is set up on the GNOME session the program runs on.
enum class GnomeWatchState {
    // Running, and as new as the one the program brings: every window is guarded.
    ready,
    // Not in the user's extensions.
    missing,
    // Installed, and switched off.
    disabled,
    // Installed, and older than the one the program brings (or made for another shell).
    outdated,
    // Put in place by the program; the shell loads it at the next login.
    awaitingLogin,
};

// Nothing when this program's session is no GNOME on Wayland. Asks the shell
// on the session bus (briefly blocking).
std::optional<GnomeWatchState> gnomeWatchState();

// Copies the extension the program brings into the user's extensions folder
// and switches it on, then says how far it got, or why it could not.
struct GnomeWatchSetUp {
    std::optional<GnomeWatchState> state;
    QString failure;
};
void setUpGnomeWatch(std::function<void(GnomeWatchSetUp)> done);
