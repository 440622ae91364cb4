#pragma once

#include "app/shell_dialogs.h"
#include "features/app_values.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FocusSession;
class MainWindow;
class NativeHost;
class RootView;
class ServiceContainer;

// The root of the interface. It brings the services into being in their
// fixed order, wires the guard's questions, the shortcuts and the host's
// tray to the window, shows the screen that fits the session, and decides
// what closing the window means: outside a session the window goes to the
// tray (or is minimised); during one the user passes the quit gate first.
// The tray's Exit ends the program outside a session; during one it ends
// only the session, at the gate, and the done screen shows.
class QuorvelApp : public QObject {
    Q_OBJECT
public:
    // Without a host there is no tray: closing minimises the window.
    QuorvelApp(ServiceContainer& services, MainWindow& window, NativeHost* host, ShellDialogs dialogs = {});
    ~QuorvelApp() override;

    void start();
    // Lets go of the session, the keys, the window and the host.
    void dispose();

    RootView& rootView() const { return *_root; }
    AppValues& values() { return _values; }
    bool shortcutsOn() const { return _shortcutsOn; }
    bool controlOpen() const { return _controlOpen; }
    bool closing() const { return _closing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _syncShortcuts();
    void _syncTray();
    void _switchShortcutsOff(NativeHost& host);
    void _showSessionControl(bool objectives);
    void _closeWindow(bool exit);
    void _putAway(bool exit);
    void _openWindow();
    void _askAboutIntruder(const Intruder& intruder, WorkspaceGuard::AnswerDone done);
    void _withdrawQuestion();
    // Grows the card into the full window for `flow`, and shrinks it back
    // afterwards only if it was the card before.
    void _withFullWindow(std::function<void(std::function<void()> back)> flow);
    QWidget* _page() const;

    ServiceContainer& _services;
    MainWindow& _window;
    QPointer<NativeHost> _host;
    ShellDialogs _dialogs;
    AppValues _values;
    QPointer<RootView> _root;
    FocusSession* _session = nullptr;
    bool _shortcutsOn = false;
    bool _controlOpen = false;
    bool _closing = false;
    bool _disposed = false;
    // Questions put to the user so far, and how many of them were withdrawn.
    quint64 _questionsAsked = 0;
    quint64 _questionsWithdrawn = 0;
};
