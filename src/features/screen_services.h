#pragma once

class AgentMemory;
class Clock;
class ExtensionLink;
class FaceMonitorService;
class FocusSession;
class Journal;
class NotificationQuiet;
class PhoneLink;
class Settings;
class Store;
class ThemeFollower;
class WorkspaceGuard;

// The long-lived services as the screens see them. The program's service
// container implements it; a screen needs nothing else of the shell above.
class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    virtual const Clock& clock() const = 0;
    virtual Store& store() = 0;
    virtual Journal& journal() = 0;
    virtual Settings& settings() = 0;
    virtual ExtensionLink& extensionLink() = 0;
    virtual WorkspaceGuard& workspaceGuard() = 0;
    // The webcam monitor.
    virtual FaceMonitorService& camera() = 0;
    virtual PhoneLink& phoneLink() = 0;
    virtual FocusSession& focusSession() = 0;
    virtual AgentMemory& agentMemory() = 0;
    // Keeps other programs' notifications quiet while a session is locked.
    virtual NotificationQuiet& notificationQuiet() = 0;
    // Light or dark, and the user's choice of it.
    virtual ThemeFollower& themeFollower() = 0;

protected:
    ScreenServices() = default;
    ScreenServices(const ScreenServices&) = delete;
    ScreenServices& operator=(const ScreenServices&) = delete;
};
