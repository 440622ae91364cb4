#include "app/service_container.h"

#include "app/companion_window.h"
#include "build_settings.h"
#include "core/log.h"
#include "core/test_run.h"
#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "features/theme/theme_follower.h"
#include "services/browser/extension_link.h"
#include "services/browser/pairing_code.h"
#include "services/desktop_appearance.h"
#include "services/monitor/face_monitor_camera.h"
#include "services/monitor/face_monitor_service.h"
#include "services/notifications/notification_quiet.h"
#include "services/notify.h"
#include "services/nubbo/agent_mood.h"
#include "services/nubbo/mood_forwarder.h"
#include "services/nubbo/nubbo_director.h"
#include "services/nubbo/nubbo_voice.h"
#include "services/nubbo/sound_output.h"
#include "services/phone/firestore_transport.h"
#include "services/phone/phone_link.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include <QApplication>
#include <QWidget>

#include <stdexcept>

ServiceContainer::ServiceContainer(const Clock& clock, Options options) : _clock(clock), _options(options) {}

// This body runs before the members are destroyed, so the director and the mood forwarder still
// exist while the session and guard are disposed. A service that was never read is skipped, not
// built here.
ServiceContainer::~ServiceContainer()
{
    // The session drives the guard: it goes first, then the guard lets go of the link.
    if (_focusSession)
        _focusSession->dispose();
    if (_workspaceGuard)
        _workspaceGuard->dispose();
}

// Only a pointer to the caller's store is kept, so the caller must keep it alive while services
// use it; the same holds for the journal.
Store& ServiceContainer::store()
{
    if (!_store)
        throw std::logic_error("storeProvider must be overridden in main()");
    return *_store;
}

Journal& ServiceContainer::journal()
{
    if (!_journal)
        throw std::logic_error("journalProvider must be overridden in main()");
    return *_journal;
}

Settings& ServiceContainer::settings()
{
    if (!_settings)
        _settings = std::make_unique<Settings>(store());
    return *_settings;
}

ThemeFollower& ServiceContainer::themeFollower()
{
    if (!_themeFollower) {
        _desktopAppearance = std::make_unique<DesktopAppearance>();
        _themeFollower = std::make_unique<ThemeFollower>(
            settings(), *_desktopAppearance, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    return *_themeFollower;
}

ExtensionLink& ServiceContainer::extensionLink()
{
    if (!_extensionLink) {
        Settings& stored = settings();
        if (stored.pairingCode().isEmpty())
            stored.setPairingCode(newPairingCode());
        _extensionLink = std::make_unique<ExtensionLink>(stored.pairingCode(), _options.extensionPort, _clock,
                                                         stored.addonOrigin());
        QObject::connect(_extensionLink.get(), &ExtensionLink::pairedOriginChanged,
                         [&stored](const QString& origin) {
                             // Not remembered, the add-on pairs by hand once more after a restart.
                             try {
                                 stored.setAddonOrigin(origin);
                             } catch (const std::exception& error) {
                                 logLine(QStringLiteral("[Extension] could not remember the paired add-on: ") +
                                         QString::fromUtf8(error.what()));
                             }
                         });
        QObject::connect(_extensionLink.get(), &ExtensionLink::codeChanged, [&stored](const QString& code) {
            // Not remembered, the old code would come back at the next start.
            try {
                stored.setPairingCode(code);
            } catch (const std::exception& error) {
                logLine(QStringLiteral("[Extension] could not keep the new pairing code: ") +
                        QString::fromUtf8(error.what()));
            }
        });
    }
    return *_extensionLink;
}

WorkspaceGuard& ServiceContainer::workspaceGuard()
{
    if (!_workspaceGuard)
        _workspaceGuard = std::make_unique<WorkspaceGuard>(extensionLink(), _clock, _options.guardDesktop);
    return *_workspaceGuard;
}

FaceMonitorService& ServiceContainer::camera()
{
    // The session compares the monitor's instants with its own now: one clock for both.
    if (!_camera)
        _camera = std::make_unique<FaceMonitorService>(
            _clock, FaceMonitorOptions{.videoDevices = face_monitor_camera::defaultDeviceFolder()});
    return *_camera;
}

PhoneLink& ServiceContainer::phoneLink()
{
    if (!_phoneLink) {
        Settings& stored = settings();
        std::unique_ptr<FirestoreTransport> transport;
        if (!isTestRun()) {
            transport = std::make_unique<FirestoreTransport>(QString::fromLatin1(build_settings::firestoreEndpoint),
                                                             QString::fromLatin1(build_settings::firestoreProject),
                                                             QString::fromLatin1(build_settings::firestoreDatabase),
                                                             _clock);
        }
        _phoneLink = std::make_unique<PhoneLink>(
            std::move(transport), [&stored] { return stored.phoneKey(); },
            [&stored](const QString& key) { stored.setPhoneKey(key); }, _clock);
    }
    return *_phoneLink;
}

void ServiceContainer::setMainWindow(QWidget& window)
{
    _window = &window;
}

CompanionWindow& ServiceContainer::companionWindow()
{
    // setMainWindow has to come before the first read, since the window is handed over here and
    // only once.
    if (!_companionWindow)
        _companionWindow = std::make_unique<CompanionWindow>(_window);
    return *_companionWindow;
}

FocusSession& ServiceContainer::focusSession()
{
    if (!_focusSession) {
        _focusSession = std::make_unique<FocusSession>(FocusSession::Collaborators{
            .store = store(),
            .settings = settings(),
            .clock = _clock,
            .guard = &workspaceGuard(),
            .camera = &camera(),
            .phone = &phoneLink(),
            .companion = &companionWindow(),
            .journal = &journal(),
            .quiet = &notificationQuiet(),
            .notify =
                [this](const QString& text) {
                    notify(text, QDBusConnection::sessionBus(), notificationQuiet().noticesCritical());
                },
            .unsavedEndPath = SessionEnd::pathIn(journal().folder()),
        });
    }
    return *_focusSession;
}

NotificationQuiet& ServiceContainer::notificationQuiet()
{
    if (!_notificationQuiet)
        _notificationQuiet = std::make_unique<NotificationQuiet>(settings(), QDBusConnection::sessionBus(),
                                                                 NotificationQuiet::Options{});
    return *_notificationQuiet;
}

AgentMemory& ServiceContainer::agentMemory()
{
    if (!_agentMemory) {
        Settings& stored = settings();
        _agentMemory = std::make_unique<AgentMemory>(stored.lastContext(), stored.longestFinished(),
                                                     stored.sessionsFinished(), _clock);
    }
    return *_agentMemory;
}

NubboVoice& ServiceContainer::nubboVoice()
{
    if (!_voice) {
        Settings& stored = settings();
        // The voice is given a reference to the speaker, so the speaker is built first and, by its
        // earlier place in the class, destroyed later.
        _speaker = std::make_unique<SpeakerOutput>();
        _voice = std::make_unique<NubboVoice>(*_speaker, [&stored] { return stored.soundEnabled(); });
    }
    return *_voice;
}

NubboDirector& ServiceContainer::nubboDirector()
{
    if (!_director) {
        _director = std::make_unique<NubboDirector>(focusSession(), settings(), nubboVoice(), &workspaceGuard(),
                                                    &camera());
        PhoneLink& link = phoneLink();
        // The forwarder has no getter of its own: until the director is first read, it does not
        // exist and passes no mood on. The captured link is declared earlier in the class and so
        // outlasts it.
        _moodForwarder = std::make_unique<MoodForwarder>(focusSession(), agentMemory(),
                                                         [&link](const QString& mood) { link.setMood(mood); });
    }
    return *_director;
}
