#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// A headless GNOME Shell of the test's own, as a user's login would start it:
// a private home, runtime folder and session bus, and an empty system bus of
// its own (without one the shell dies at start). While the session lives this
// process talks to it as a program of that desktop would. The shell, its
// buses, everything they started and the test's clients are stopped when the
// session ends; the environment is put back as it was.
class GnomeSession {
  public:
    enum class Extension { enabled, absent };
    explicit GnomeSession(Extension extension);
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    // Empty when the shell is up; else why not.
    QString failure() const { return _failure; }

    // A native Wayland window of a Qt 6 program, titled so; its process id.
    qint64 openQtWindow(const QString& title);
    // A GTK 3 program's window (its demo), native on Wayland; its process id.
    qint64 openGtkWindow();
    // An X11 program's window through XWayland, titled so; its process id.
    qint64 openXWindow(const QString& title);
    // Another program of the test's, as a native Wayland client or an X
    // client of the session's XWayland; ended with the session.
    qint64 openClient(const QString& program, const QStringList& arguments, bool onXWayland);

    // Ends every window the session's test opened.
    void closeWindows();
    // How many X11 windows the shell manages through XWayland, read from the
    // X server (whether or not the extension runs).
    int xWindowCount() const;
    qint64 shellPid() const { return _shell.processId(); }

    // The windows as the shell's extension lists them, read by this test itself.
    QJsonArray shellWindows();
    // The shell's own word on the program's extension (GetExtensionInfo).
    QVariantMap extensionInfo();
    // Where the shell looks for this user's extensions.
    QString userExtensionsFolder() const;

    // Ends the shell and starts it again in the same home and session bus,
    // as a new login would; whatever it loads then is for the test to wait for.
    void restartShell();

  private:
    QString _startBus(QProcess& bus, const QStringList& arguments, const QString& socket);
    void _startShell();
    void _stopShell();
    qint64 _startClient(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    QProcessEnvironment _sessionEnvironment() const;
    QProcessEnvironment _xEnvironment() const;
    QDBusConnection _bus() const;

    const bool _watchExpected;
    QTemporaryDir _home;
    QString _runtime;
    QString _failure;
    QString _sessionBus;
    QString _systemBus;
    QString _waylandDisplay;
    QString _xDisplay;
    QString _busName;
    QProcess _systemBusDaemon;
    QProcess _sessionBusDaemon;
    QProcess _shell;
    std::vector<std::unique_ptr<QProcess>> _clients;
    std::map<QByteArray, std::optional<QByteArray>> _savedEnvironment;
};
