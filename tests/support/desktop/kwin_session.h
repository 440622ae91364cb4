#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// A headless KWin of the test's own, with XWayland, on a session bus of its
// own in a private runtime folder, that this process's window tracker talks
// to while the session lives. Debian's kwin_wayland carries a file capability
// that a sandbox may refuse to grant: a copy of the binary, which has none,
// runs instead. Stopped, with its clients, its bus and its folder, when the
// session ends; the environment is put back as it was.
class KWinSession {
  public:
    KWinSession();
    ~KWinSession();
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    // Empty when the compositor is up; else why not.
    QString failure() const { return _failure; }
    // What a client of this session needs (a Wayland client, or an X client
    // of its XWayland when QT_QPA_PLATFORM says xcb).
    QProcessEnvironment clientEnvironment() const;

    // The small Qt test window with this title, native on Wayland or on
    // XWayland; KWin reports it soon after. With a period, the window
    // numbers its title anew every period.
    void openWindow(const QString& title, bool onXWayland = false, int retitleMs = 0);
    // Every window KWin manages, as a script of this session reads them
    // afresh: caption, pid, resourceClass, minimized, active, xwayland, x, y,
    // width, height; and the work area.
    QJsonObject desktop() const;
    // The window with this caption in desktop(), read afresh.
    std::optional<QJsonObject> window(const QString& title) const;

    // Another program of the test's, as a native Wayland client or an X
    // client of the session's XWayland; ended with the session.
    qint64 openClient(const QString& program, const QStringList& arguments, bool onXWayland);

    // Stops the compositor now, as when the desktop goes away under the program.
    void stop();

  private:
    QTemporaryDir _runtime;
    QString _failure;
    QString _busAddress;
    QString _xDisplay;
    QProcess _bus;
    QProcess _kwin;
    std::vector<std::unique_ptr<QProcess>> _clients;
    std::map<QByteArray, std::optional<QByteArray>> _savedEnvironment;
    mutable int _probes = 0;
};
