#pragma once

#include "features/screen_services.h"
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"

#include <QPointer>
#include <QtGlobal>

#include <memory>
#include <optional>

class AgentMemory;
class Clock;
class CompanionWindow;
class QWidget;
class MoodForwarder;
class NubboDirector;
class NubboVoice;
class SpeakerOutput;
class DesktopAppearance;
class FaceMonitorService;
class ThemeFollower;
class FocusSession;
class Journal;
class NotificationQuiet;
class PhoneLink;
class WorkspaceGuard;
class Settings;
class Store;

// The program's long-lived services: each a single instance, built the first
// time it is read, from the services it reads in turn. The store and the
// journal cannot build themselves: start-up hands them in as overrides.
class ServiceContainer : public ScreenServices {
public:
    // Fixed ports are parameters so tests can run side by side.
    struct Options {
        quint16 extensionPort = ExtensionLink::defaultPort;
        // What the guard sees of the desktop; empty is this desktop's own.
        GuardDesktop guardDesktop = {};
    };

    explicit ServiceContainer(const Clock& clock, Options options);
    ~ServiceContainer() override;
    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;

    void overrideStore(Store& store) { _store = &store; }
    void overrideJournal(Journal& journal) { _journal = &journal; }
    // The program's one window, which the companion window reshapes.
    void setMainWindow(QWidget& window);

    const Clock& clock() const override { return _clock; }
    // Throw std::logic_error when start-up gave no override.
    Store& store() override;
    Journal& journal() override;
    Settings& settings() override;
    // Light or dark, as chosen or as the desktop prefers; started by main.
    ThemeFollower& themeFollower() override;
    // The pairing code is made once, at the first start, and kept in settings.
    ExtensionLink& extensionLink() override;
    WorkspaceGuard& workspaceGuard() override;
    FaceMonitorService& camera() override;
    // Publishes nothing in a test run: it is built without a transport then.
    PhoneLink& phoneLink() override;
    // Without a main window its transitions fail with a log line.
    CompanionWindow& companionWindow();
    FocusSession& focusSession() override;
    AgentMemory& agentMemory() override;
    NotificationQuiet& notificationQuiet() override;
    NubboVoice& nubboVoice();
    // Also starts forwarding Nubbo's mood to the phone link.
    NubboDirector& nubboDirector();

private:
    const Clock& _clock;
    Options _options;
    Store* _store = nullptr;
    Journal* _journal = nullptr;
    QPointer<QWidget> _window;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<DesktopAppearance> _desktopAppearance;
    std::unique_ptr<ThemeFollower> _themeFollower;
    std::unique_ptr<ExtensionLink> _extensionLink;
    std::unique_ptr<WorkspaceGuard> _workspaceGuard;
    std::unique_ptr<FaceMonitorService> _camera;
    std::unique_ptr<PhoneLink> _phoneLink;
    std::unique_ptr<CompanionWindow> _companionWindow;
    // Outlives the session, which lets it through at its end.
    std::unique_ptr<NotificationQuiet> _notificationQuiet;
    std::unique_ptr<FocusSession> _focusSession;
    // Declared last, so they go first: the director lets go of the guard's and
    // the webcam monitor's callbacks when it is destroyed.
    std::unique_ptr<AgentMemory> _agentMemory;
    std::unique_ptr<SpeakerOutput> _speaker;
    std::unique_ptr<NubboVoice> _voice;
    std::unique_ptr<NubboDirector> _director;
    std::unique_ptr<MoodForwarder> _moodForwarder;
};
