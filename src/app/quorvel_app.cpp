#include "app/quorvel_app.h"

#include "app/main_window.h"
#include "app/service_container.h"
#include "data/store.h"
#include "services/browser/extension_link.h"
#include "services/phone/phone_link.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include <QLabel>

QuorvelApp::QuorvelApp(ServiceContainer& services, MainWindow& window) : _services(services), _window(window)
{
    _placeholder = new QLabel(&_window);
    _placeholder->setObjectName(QStringLiteral("rootPlaceholder"));
    _placeholder->setAlignment(Qt::AlignCenter);
    _window.setCentralWidget(_placeholder);
    _window.setCloseHandler([this] { _onCloseRequested(); });
}

void QuorvelApp::start()
{
    _services.extensionLink().start();
    WorkspaceGuard& guard = _services.workspaceGuard();
    _services.agentMemory();
    FocusSession& session = _services.focusSession();
    // What the user argued onto the list, or a pass they spent, is in the row at once.
    guard.onPassGranted = [&session](const WorkItem&, int) { session.saveWorkspace(); };
    guard.onKept = [&session](const WorkItem&, const QString&) { session.saveWorkspace(); };
    connect(&session, &FocusSession::changed, this, &QuorvelApp::_showPhase);
    const auto live = _services.store().liveSession();
    // The director hooks itself to the session, the guard and the webcam before anything happens.
    _services.nubboDirector();
    if (live)
        session.resume(*live);
    else
        _services.phoneLink().clearLeftover();
    _showPhase();
}

void QuorvelApp::_showPhase()
{
    static const char* const names[] = {"Ready when you are.", "Getting ready…", "Locked in.", "Done."};
    _placeholder->setText(QString::fromUtf8(names[int(_services.focusSession().phase())]));
}

void QuorvelApp::_onCloseRequested()
{
    // The close button never ends the program; outside a tray it minimises.
    _window.showMinimized();
}
