#pragma once

#include <QObject>

#include <chrono>
#include <optional>

// What the host shows of a locked session.
struct HostSession {
    std::chrono::seconds left{0};
    bool paused = false;
};

// The program's side of the desktop shell around it: the tray icon with its
// menu and the session shortcuts. Calls may throw std::exception for a host
// error; the caller turns that into a console line.
class NativeHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes sure the tray icon exists; true when it does.
    virtual bool ensureIcon() = 0;
    // The program only ever switches the shortcuts off, when a session ends.
    virtual void setShortcutsEnabled(bool enabled) = 0;
    // The locked session as it stands, every second, or none outside one. A
    // host without a place to show it ignores it.
    virtual void showSession(const std::optional<HostSession>& session) { Q_UNUSED(session); }

signals:
    // "Exit" in the tray menu.
    void exitRequested();
    // "Open Quorvel" in the tray menu, or a click on the icon.
    void openRequested();
    // "Your weeks" in the tray menu.
    void weeksRequested();
    // The finish line and pause shortcuts, when the host has its own; pause
    // is also the tray menu's "Pause" (or "Resume") during a session.
    void objectivesRequested();
    void pauseRequested();
    // "End early" in the tray menu during a session.
    void endEarlyRequested();
};
