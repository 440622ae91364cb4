#include "app/quorvel_app.h"

#include "app/companion_window.h"
#include "app/main_window.h"
#include "app/native_host.h"
#include "app/root_view.h"
#include "app/service_container.h"
#include "app/takeover_excuses.h"
#include "app/window_activation.h"
#include "core/log.h"
#include "data/store.h"
#include "services/browser/extension_link.h"
#include "services/notifications/notification_quiet.h"
#include "services/nubbo/agent_mood.h"
#include "services/phone/phone_link.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

// How long a dialog waits for the window manager to activate the grown window.
constexpr std::chrono::milliseconds activationPatience{2000};

// Runs `flow`, and on an error logs it and runs `cleanUp`, so a failed dialog
// never leaves a flag set or the window grown.
void guarded(const char* what, const std::function<void()>& flow, const std::function<void()>& cleanUp)
{
    // Covers only what `flow` throws before it returns. A callback that a dialog runs later is
    // outside this try and needs its own guard.
    try {
        flow();
    } catch (const std::exception& error) {
        logLine(QLatin1String(what) + QString::fromUtf8(error.what()));
        cleanUp();
    }
}

// The longest a quit waits for the notifications to be put back.
constexpr int quitWaitMs = 10000;

// A callback that acts only the first time, whichever way out comes first.
std::function<void()> once(std::function<void()> action)
{
    // The action is shared, so all copies of the returned function use it up together. It is
    // emptied before it runs, so a call from within the action does nothing.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    return [pending] {
        if (*pending)
            std::exchange(*pending, {})();
    };
}

} // namespace

QuorvelApp::QuorvelApp(ServiceContainer& services, MainWindow& window, NativeHost* host, ShellDialogs dialogs)
    : _services(services), _window(window), _host(host), _dialogs(std::move(dialogs))
{
    RootActions actions{
        .onObjectives = [this] { _showSessionControl(true); },
        .onPause = [this] { _showSessionControl(false); },
        .onBackToWork = [this] { _services.companionWindow().resume(); },
        .onClose = [this] { _closeWindow(false); },
        .onOpen = [this] { _services.companionWindow().suspend(); },
    };
    // The splash is the window's first frame, before any service exists.
    _root = new RootView(ScreenContext{_services, _values}, std::move(actions), _services.clock(), &_window);
    _window.setCentralWidget(_root);
}

// `dispose` may have been called already; its flag makes the second call harmless.
QuorvelApp::~QuorvelApp()
{
    dispose();
}

void QuorvelApp::start()
{
    _services.extensionLink().start();
    WorkspaceGuard& guard = _services.workspaceGuard();
    guard.mayAsk = [this] { return !_controlOpen && !_closing; };
    _services.agentMemory();
    CompanionWindow& companion = _services.companionWindow();
    guard.askUser = [this](const Intruder& intruder, WorkspaceGuard::AnswerDone done) {
        _askAboutIntruder(intruder, std::move(done));
    };
    guard.withdrawQuestion = [this] { _withdrawQuestion(); };
    _session = &_services.focusSession();
    connect(_session, &FocusSession::changed, this, &QuorvelApp::_syncShortcuts);
    new TakeoverExcuses(_services.extensionLink(), *_session, _services.journal(), _services.clock(), this);
    connect(_session, &FocusSession::changed, this, &QuorvelApp::_syncTray);

    qApp->installEventFilter(this);
    _window.setCloseHandler([this] { _closeWindow(false); });
    if (_host) {
        connect(_host, &NativeHost::exitRequested, this, [this] { _closeWindow(true); });
        connect(_host, &NativeHost::openRequested, this, &QuorvelApp::_openWindow);
        // During a session the root keeps the session's screen: the window just opens.
        connect(_host, &NativeHost::weeksRequested, this, [this] {
            _openWindow();
            _values.setWeeksShown(true);
        });
        connect(_host, &NativeHost::objectivesRequested, this, [this] { _showSessionControl(true); });
        connect(_host, &NativeHost::pauseRequested, this, [this] { _showSessionControl(false); });
        // As "End session early" on the session's screen: through the gate to the done screen.
        connect(_host, &NativeHost::endEarlyRequested, this, [this] {
            if (_session && _session->phase() == FocusPhase::locked)
                _closeWindow(true);
        });
    }

    FocusSession& session = *_session;
    // What the user argued onto the list, or a pass they spent, is in the row at once.
    guard.onPassGranted = [&session](const WorkItem&, int) { session.saveWorkspace(); };
    guard.onKept = [&session](const WorkItem&, const QString&) { session.saveWorkspace(); };

    _root->watch(session, companion);
    // The director hooks itself to the session, the guard and the webcam before anything happens.
    _services.nubboDirector();
    // What a former run left quieted is put back before a session resumes.
    _services.notificationQuiet().start();
    const std::optional<qint64> ending = session.finishUnsavedEnd();
    const auto live = _services.store().liveSession();
    if (live && live->id != ending)
        session.resume(*live);
    else
        _services.phoneLink().clearLeftover();
    _syncShortcuts();
    _syncTray();
}

void QuorvelApp::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (_session) {
        disconnect(_session, nullptr, this, nullptr);
        WorkspaceGuard& guard = _services.workspaceGuard();
        guard.mayAsk = {};
        guard.askUser = {};
        guard.withdrawQuestion = {};
        guard.onPassGranted = {};
        guard.onKept = {};
    }
    qApp->removeEventFilter(this);
    _window.setCloseHandler({});
    if (NativeHost* host = _host) {
        disconnect(host, nullptr, this, nullptr);
        _switchShortcutsOff(*host);
    }
}

QWidget* QuorvelApp::_page() const
{
    // Null tells the callers that there is no page to open a dialog on.
    return _root ? &_window : nullptr;
}

void QuorvelApp::_syncShortcuts()
{
    // The shortcuts count as on only in the locked phase. Switching on merely sets the flag that
    // `eventFilter` reads; the host is told only about switching off.
    const bool on = _session && _session->phase() == FocusPhase::locked;
    if (on == _shortcutsOn)
        return;
    _shortcutsOn = on;
    if (NativeHost* host = _host; !on && host)
        _switchShortcutsOff(*host);
}

void QuorvelApp::_syncTray()
{
    NativeHost* host = _host;
    if (!host || !_session)
        return;
    std::optional<HostSession> shown;
    if (_session->phase() == FocusPhase::locked)
        shown = HostSession{std::chrono::duration_cast<std::chrono::seconds>(_session->left()), _session->paused()};
    guarded("Could not update the Quorvel tray icon: ", [host, &shown] { host->showSession(shown); }, [] {});
}

void QuorvelApp::_switchShortcutsOff(NativeHost& host)
{
    guarded("Could not register Quorvel shortcuts: ", [&host] { host.setShortcutsEnabled(false); }, [] {});
}

bool QuorvelApp::eventFilter(QObject* watched, QEvent* event)
{
    if (!_shortcutsOn || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Masking drops bits such as the keypad's, while Ctrl+Shift+O still keeps two bits and so
    // fails the exact comparison with Ctrl.
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    // Without the repeat check, holding Ctrl+P while paused would resume the timer and then ask
    // for a pause again.
    if (key->isAutoRepeat() || held != Qt::ControlModifier)
        return QObject::eventFilter(watched, event);
    if (key->key() == Qt::Key_O) {
        _showSessionControl(true);
        return true;
    }
    if (key->key() == Qt::Key_P) {
        _showSessionControl(false);
        // True swallows the key press, so the focused widget does not also act on it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void QuorvelApp::_withFullWindow(std::function<void(std::function<void()> back)> flow)
{
    CompanionWindow& companion = _services.companionWindow();
    // Read before `suspend`, which changes it; `back` needs to know how the window was when the
    // flow began.
    const bool wasCompact = companion.compact();
    companion.suspend([this, wasCompact, flow = std::move(flow)] {
        // What opens now may be a popup, which the grown window's activation
        // would close if it came afterwards.
        whenActive(_window, activationPatience, [this, wasCompact, flow] {
            // `flow` owes one call to `back` if the card is to return. For a window that was not
            // compact, `back` does nothing.
            flow([this, wasCompact] {
                if (wasCompact)
                    _services.companionWindow().resume();
            });
        });
    });
}

void QuorvelApp::_showSessionControl(bool objectives)
{
    if (!_session || _session->phase() != FocusPhase::locked || _closing)
        return;
    // Asked for while something else holds the screens: the log says so, so a
    // press that seemed to do nothing can be told from one never received.
    const char* busy = _controlOpen                          ? "the session control is open"
                       : _services.workspaceGuard().asking() ? "a question is open"
                       : !_page()                            ? "no window"
                       : QApplication::activeModalWidget()   ? "another dialog is open"
                                                             : nullptr;
    if (busy) {
        logLine(QStringLiteral("[Session] %1 not opened: %2")
                    .arg(QLatin1String(objectives ? "objectives" : "pause"), QLatin1String(busy)));
        return;
    }
    // Pausing a paused session means resuming it, which needs no dialog and no full window.
    if (!objectives && _session->paused()) {
        _session->resumeTimer();
        return;
    }
    // Set before the window grows, so a second press during the wait is logged as busy instead of
    // opening a second dialog.
    _controlOpen = true;
    _withFullWindow([this, objectives](std::function<void()> back) {
        // The dialog's end and the error path both call `finish`, and only the first counts. The
        // flag falls after `back`, so the guard may not ask before the return to the card has been
        // requested.
        const auto finish = once([this, back = std::move(back)] {
            back();
            _controlOpen = false;
        });
        guarded(
            "Session control failed: ",
            [this, objectives, finish] {
                QWidget* page = _page();
                // Checked again because the session may have ended while the window was being
                // activated.
                if (!page || _session->phase() != FocusPhase::locked) {
                    finish();
                } else if (objectives) {
                    _dialogs.showSessionObjectives(page, _session->objectives(), finish);
                } else {
                    _dialogs.askPauseReason(page, [this, finish](std::optional<QString> reason) {
                        // No reason means the user backed out. The phase is checked once more,
                        // since the session can end while the dialog is open.
                        if (reason && _session->phase() == FocusPhase::locked)
                            _session->pause(*reason);
                        finish();
                    });
                }
            },
            finish);
    });
}

void QuorvelApp::_askAboutIntruder(const Intruder& intruder, WorkspaceGuard::AnswerDone done)
{
    auto answer = std::make_shared<WorkspaceGuard::AnswerDone>(std::move(done));
    const quint64 number = ++_questionsAsked;
    _withFullWindow([this, intruder, answer, number](std::function<void()> back) {
        const auto reply = [answer, back = std::move(back)](std::optional<PermissionAnswer> result) {
            back();
            if (*answer)
                std::exchange(*answer, {})(result);
        };
        guarded(
            "Could not ask about an intruder: ",
            [this, &intruder, reply, number] {
                QWidget* page = _page();
                // Withdrawn while the window was growing: there is nothing to ask.
                if (!page || number <= _questionsWithdrawn) {
                    reply(std::nullopt);
                    return;
                }
                WorkspaceGuard& guard = _services.workspaceGuard();
                _dialogs.askAboutIntruder(page, intruder, _services.agentMemory(), guard.passesLeft(), reply);
            },
            [reply] { reply(std::nullopt); });
    });
}

void QuorvelApp::_withdrawQuestion()
{
    _questionsWithdrawn = _questionsAsked;
    // Its answer, which the guard ignores now, brings the card back.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("unlockDialog"))
            dialog->reject();
    }
}

void QuorvelApp::_closeWindow(bool exit)
{
    if (_closing)
        return;
    _closing = true;
    const auto finish = [this] { _closing = false; };
    if (!_session || _session->phase() != FocusPhase::locked) {
        guarded("Could not close the window: ", [this, exit] { _putAway(exit); }, [] {});
        finish();
        return;
    }
    if (!_page()) {
        finish();
        return;
    }
    if (exit) {
        _window.show();
        _window.raise();
        _window.activateWindow();
    }
    _withFullWindow([this, exit, finish](std::function<void()> back) {
        const auto restore = once([back, finish] {
            back();
            finish();
        });
        guarded(
            "Could not close the window: ",
            [this, exit, finish, restore] {
                QWidget* page = _page();
                if (!page) {
                    finish();
                    return;
                }
                if (_session->phase() != FocusPhase::locked) {
                    _putAway(exit);
                    finish();
                    return;
                }
                // The gate is asked on the first page: whatever was open above it goes.
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                        dialog->reject();
                }
                _dialogs.leaveThroughQuitGate(page, *_session, [this, exit, finish, restore](bool ended) {
                    if (!ended) {
                        restore();
                        return;
                    }
                    // Exit from the tray ends the session, not the program: the
                    // done screen shows and the tray stays.
                    if (exit)
                        _openWindow();
                    else
                        guarded("Could not close the window: ", [this] { _putAway(false); }, [] {});
                    finish();
                });
            },
            restore);
    });
}

void QuorvelApp::_putAway(bool exit)
{
    if (exit) {
        _window.hide();
        // Once the notifications the session quieted are back as they were;
        // every step of that has a time limit, and so has the wait.
        const auto quit = once([] { QCoreApplication::quit(); });
        _services.notificationQuiet().whenSettled(quit);
        QTimer::singleShot(quitWaitMs, qApp, quit);
        return;
    }
    bool tray = false;
    if (NativeHost* host = _host) {
        try {
            tray = host->ensureIcon();
        } catch (const std::exception& error) {
            logLine(QStringLiteral("Could not add the Quorvel tray icon: ") + QString::fromUtf8(error.what()));
        }
    }
    if (tray)
        _window.hide();
    else
        _window.showMinimized();
}

void QuorvelApp::_openWindow()
{
    CompanionWindow& companion = _services.companionWindow();
    // The card itself is showing; the full window is what the user asked for.
    if (companion.compact()) {
        // No `resume` follows here, unlike in `_withFullWindow`, so the window stays full.
        companion.suspend();
        return;
    }
    // Also brings back a window that `_putAway` minimised, which `show` alone would leave
    // minimised.
    _window.showNormal();
    _window.raise();
    _window.activateWindow();
}
