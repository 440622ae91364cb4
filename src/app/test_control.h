#pragma once

#include <QLocalServer>
#include <QObject>

#include <memory>

class QLocalSocket;
class TrayHost;

// A control channel for whole-program tests, opened only in a test run and
// only when the test names a socket path. It can do nothing but what a person
// at the screen can: press a widget found by its objectName, type into a field,
// press a key in the focused window, and read what widgets show.
//
// One JSON object per line in, one per line out:
//   {"do":"click","name":N}            press a button (or the widget) named N
//   {"do":"click","name":N,"at":F}     press it at F of its width (0..1), as on a dial
//   {"do":"type","name":N,"text":T}    replace the text of the field named N
//   {"do":"key","key":"Ctrl+P"}        a key press and release in the active window
//   {"do":"read","name":N}             {"ok":true,"text":…,"visible":…,"enabled":…}
//   {"do":"texts","name":N}            the visible texts of labels and buttons inside N
//   {"do":"windows"}                   the visible top-level windows, with their geometry
//   {"do":"grab","path":P}             a PNG of the visible main window, for the test's record
//   {"do":"tray"}                      {"ok":true,"icon":…,"toolTip":…,"menu":[the tray menu's entries]}
//   {"do":"tray","press":E}            choose the tray menu's entry E
// Answers carry "ok"; a failure carries "error" with what went wrong.
class TestControl : public QObject {
    Q_OBJECT
public:
    // Listens when QUORVEL_TEST=true and QUORVEL_CONTROL_SOCKET names a path;
    // otherwise does nothing at all.
    // `tray`, when there is one, is what the tray requests read and press.
    static std::unique_ptr<TestControl> openIfAsked(TrayHost* tray = nullptr);

    explicit TestControl(const QString& socketPath, TrayHost* tray = nullptr);
    bool listening() const { return _server.isListening(); }

    // Answers one request line; public so the command set is testable without a socket.
    static QByteArray answer(const QByteArray& request, TrayHost* tray = nullptr);

private:
    void _onConnection();

    QLocalServer _server;
    TrayHost* _tray = nullptr;
};
