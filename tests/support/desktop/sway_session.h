#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// A headless sway of the test's own, in a private runtime folder, that this
// process's window tracker talks to while the session lives; with XWayland
// when asked. sway refuses to run as root: then it runs as nobody. Stopped, with its clients and its
// folder, when the session ends; the environment is put back as it was.
class SwaySession {
  public:
    explicit SwaySession(bool withXWayland = false);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Empty when the compositor is up; else why not.
    QString failure() const { return _failure; }
    qint64 compositorPid() const { return _sway.processId(); }
    // What a Wayland client of this session needs.
    QProcessEnvironment clientEnvironment() const;

    // A foot terminal with this title and nothing running in it; its window
    // is reported by sway soon after.
    void openTerminal(const QString& title);
    // The window with this title as sway's own client reports it, read afresh.
    std::optional<QJsonObject> window(const QString& title) const;
    // The name of the workspace holding the window with this title.
    QString workspaceOf(const QString& title) const;
    // sway's tree as its own client prints it.
    QJsonObject tree() const;

    // Another program of the test's, as a native Wayland client or an X
    // client of the session's XWayland; ended with the session.
    qint64 openClient(const QString& program, const QStringList& arguments, bool onXWayland);

    // Stops the compositor now, as when the desktop goes away under the program.
    void stop();

  private:
    QTemporaryDir _runtime;
    QString _failure;
    QString _waylandDisplay;
    QString _ipcSocket;
    QString _xDisplay;
    QProcess _sway;
    std::vector<std::unique_ptr<QProcess>> _clients;
    std::map<QByteArray, std::optional<QByteArray>> _savedEnvironment;
};
