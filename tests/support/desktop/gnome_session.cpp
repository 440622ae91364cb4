#include "support/desktop/gnome_session.h"

#include "support/desktop/session_client.h"

#include "core/app_paths.h"
#include "services/monitor/window_tracker_gnome.h"
#include "support/event_loop.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <csignal>
#include <unistd.h>

namespace {

const char* const sessionVariables[] = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                                        "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY"};

// Up to a minute: a loaded two-core machine starts the shell in 15 s.
constexpr int shellStartMs = 60000;

// A system bus that answers and offers nothing, which is all the shell needs
// of one; with a narrower policy the shell waits for an answer that never
// comes and stops at start.
constexpr char systemBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Each daemon leads a process group of its own, so whatever it starts in
// turn (XWayland, services started on the bus) ends with it.
void ownProcessGroup(QProcess& process)
{
    process.setChildProcessModifier([] { setsid(); });
}

void stopProcessGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const pid_t group = static_cast<pid_t>(process.processId());
    ::kill(-group, SIGTERM);
    // GNOME Shell ends with SIGSEGV on SIGTERM, whatever it runs; how it ends does not matter here.
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
    ::kill(-group, SIGKILL);
    waitUntil([&] { return ::kill(-group, 0) != 0; }, 5000);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

GnomeSession::GnomeSession(Extension extension) : _watchExpected(extension == Extension::enabled)
{
    for (const char* program : {"gnome-shell", "dbus-daemon", "dconf", "Xwayland"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            _failure = QStringLiteral("needs %1").arg(QString::fromLatin1(program));
            return;
        }
    _runtime = _home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(_runtime);
    QFile::setPermissions(_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(userExtensionsFolder());

    if (extension == Extension::enabled) {
        const std::optional<QString> built = findProjectFile(
            joinPath({QStringLiteral("gnome-extension"), QStringLiteral("43"), QLatin1String(gnome_window_watch::uuid),
                      QStringLiteral("metadata.json")}));
        if (!built) {
            _failure = QStringLiteral("the build holds no GNOME Shell extension");
            return;
        }
        const QString target = userExtensionsFolder() + QLatin1Char('/') + QLatin1String(gnome_window_watch::uuid);
        QDir().mkpath(target);
        for (const QFileInfo& file : QDir(QFileInfo(*built).absolutePath()).entryInfoList(QDir::Files))
            QFile::copy(file.absoluteFilePath(), target + QLatin1Char('/') + file.fileName());
        // Switched on before the login, as the user's settings would have it.
        const QString keyFiles = _home.filePath(QStringLiteral("dconf-keyfiles"));
        QDir().mkpath(keyFiles);
        QDir().mkpath(_home.filePath(QStringLiteral(".config/dconf")));
        writeFile(keyFiles + QStringLiteral("/shell"),
                  QStringLiteral("[org/gnome/shell]\nenabled-extensions=['%1']\n")
                      .arg(QLatin1String(gnome_window_watch::uuid))
                      .toUtf8());
        QProcess compile;
        compile.start(QStringLiteral("dconf"),
                      {QStringLiteral("compile"), _home.filePath(QStringLiteral(".config/dconf/user")), keyFiles});
        if (!compile.waitForFinished(10000) || compile.exitCode() != 0) {
            _failure = QStringLiteral("dconf compile failed");
            return;
        }
    }

    const QString systemSocket = _home.filePath(QStringLiteral("system_bus"));
    writeFile(_home.filePath(QStringLiteral("system.conf")), QString::fromLatin1(systemBusConfig).arg(systemSocket).toUtf8());
    _systemBus = _startBus(_systemBusDaemon, {QStringLiteral("--config-file=") + _home.filePath(QStringLiteral("system.conf"))},
                           systemSocket);
    _sessionBus = _startBus(_sessionBusDaemon,
                            {QStringLiteral("--session"),
                             QStringLiteral("--address=unix:path=") + _home.filePath(QStringLiteral("session_bus"))},
                            _home.filePath(QStringLiteral("session_bus")));
    if (_systemBus.isEmpty() || _sessionBus.isEmpty()) {
        _failure = QStringLiteral("the private buses did not start");
        return;
    }
    _busName = QStringLiteral("gnome-session-test-") + QUuid::createUuid().toString(QUuid::Id128);
    _startShell();
    if (!_failure.isEmpty())
        return;

    const QProcessEnvironment session = _sessionEnvironment();
    for (const char* name : sessionVariables) {
        _savedEnvironment[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        const QString value = session.value(QString::fromLatin1(name));
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
}

GnomeSession::~GnomeSession()
{
    closeWindows();
    _stopShell();
    if (!_busName.isEmpty())
        QDBusConnection::disconnectFromBus(_busName);
    stopProcessGroup(_sessionBusDaemon);
    stopProcessGroup(_systemBusDaemon);
    for (const auto& [name, value] : _savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString GnomeSession::_startBus(QProcess& bus, const QStringList& arguments, const QString& socket)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), _home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime);
    bus.setProcessEnvironment(environment);
    bus.setStandardOutputFile(QProcess::nullDevice());
    bus.setStandardErrorFile(_home.filePath(QStringLiteral("bus.log")), QIODevice::Append);
    ownProcessGroup(bus);
    bus.start(QStringLiteral("dbus-daemon"), QStringList{QStringLiteral("--nofork")} + arguments);
    if (!waitUntil([&] { return QFileInfo::exists(socket) || bus.state() == QProcess::NotRunning; }, 15000) ||
        bus.state() == QProcess::NotRunning)
        return {};
    return QStringLiteral("unix:path=") + socket;
}

void GnomeSession::_startShell()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), _home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _sessionBus);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), _systemBus);
    _shell.setProcessEnvironment(environment);
    _shell.setStandardOutputFile(QProcess::nullDevice());
    const QString log = _home.filePath(QStringLiteral("shell.log"));
    QFile::remove(log);
    _shell.setStandardErrorFile(log);
    ownProcessGroup(_shell);
    _shell.start(QStringLiteral("gnome-shell"), {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                                                 QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800")});
    // Its JavaScript stack traces left out: the lines around them say what went wrong.
    const auto readLog = [&] {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.contains(QLatin1String("@resource:")); });
        return lines.join(QLatin1Char('\n'));
    };
    // Ready when its extensions can be asked about, and the X display it
    // offers through XWayland is known.
    const bool up = waitUntil(
        [&] {
            if (_shell.state() == QProcess::NotRunning)
                return true;
            const QRegularExpressionMatch display =
                QRegularExpression(QStringLiteral("Using public X11 display (:\\d+)")).match(readLog());
            if (!display.hasMatch())
                return false;
            _xDisplay = display.captured(1);
            const QDBusMessage reply = _bus().call(
                QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                               QStringLiteral("org.gnome.Shell.Extensions"),
                                               QStringLiteral("GetExtensionInfo"))
                    << QString::fromLatin1(gnome_window_watch::uuid),
                QDBus::Block, 2000);
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        shellStartMs);
    if (!up || _shell.state() == QProcess::NotRunning) {
        _failure = QStringLiteral("gnome-shell did not start: ") + readLog().right(1500);
        return;
    }
    for (const QString& name : QDir(_runtime).entryList({QStringLiteral("wayland-*")}, QDir::System))
        if (!name.endsWith(QLatin1String(".lock")))
            _waylandDisplay = name;
    // An extension enabled before the login is running soon after.
    if (_watchExpected &&
        !waitUntil([&] {
            return _bus().interface()->isServiceRegistered(QString::fromLatin1(gnome_window_watch::service)).value();
        }, shellStartMs))
        _failure = QStringLiteral("the window watch did not come up: ") + readLog().right(1500);
}

void GnomeSession::_stopShell()
{
    stopProcessGroup(_shell);
}

void GnomeSession::restartShell()
{
    _stopShell();
    _startShell();
}

QDBusConnection GnomeSession::_bus() const
{
    return QDBusConnection::connectToBus(_sessionBus, _busName);
}

qint64 GnomeSession::openClient(const QString& program, const QStringList& arguments, bool onXWayland)
{
    QProcessEnvironment environment = onXWayland ? _xEnvironment() : _sessionEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), onXWayland ? QStringLiteral("xcb") : QStringLiteral("wayland"));
    return _startClient(program, arguments, environment);
}

QProcessEnvironment GnomeSession::_sessionEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), _waylandDisplay);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _sessionBus);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), _home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _home.filePath(QStringLiteral(".config")));
    return environment;
}

QString GnomeSession::userExtensionsFolder() const
{
    return _home.filePath(QStringLiteral(".local/share/gnome-shell/extensions"));
}

qint64 GnomeSession::_startClient(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment)
{
    return startSessionClient(_clients, program, arguments, environment);
}

void GnomeSession::closeWindows()
{
    for (const std::unique_ptr<QProcess>& client : _clients)
        client->kill();
    for (const std::unique_ptr<QProcess>& client : _clients)
        client->waitForFinished(5000);
    _clients.clear();
}

QProcessEnvironment GnomeSession::_xEnvironment() const
{
    QProcessEnvironment environment = _sessionEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), _xDisplay);
    // The newest: a shell started again leaves the one before behind.
    const QStringList authority =
        QDir(_runtime).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Hidden | QDir::Files, QDir::Time);
    if (!authority.isEmpty())
        environment.insert(QStringLiteral("XAUTHORITY"), QDir(_runtime).filePath(authority.first()));
    return environment;
}

int GnomeSession::xWindowCount() const
{
    QProcess property;
    property.setProcessEnvironment(_xEnvironment());
    property.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    property.waitForFinished(10000);
    const QString printed = QString::fromLatin1(property.readAllStandardOutput());
    return printed.contains(QLatin1Char('#')) ? static_cast<int>(printed.count(QStringLiteral("0x"))) : 0;
}

qint64 GnomeSession::openQtWindow(const QString& title)
{
    QProcessEnvironment environment = _sessionEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    return _startClient(QStringLiteral(TEST_WINDOW), {title}, environment);
}

qint64 GnomeSession::openGtkWindow()
{
    QProcessEnvironment environment = _sessionEnvironment();
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    return _startClient(QStringLiteral("gtk3-demo"), {}, environment);
}

qint64 GnomeSession::openXWindow(const QString& title)
{
    // Of a size a person could read, as the window the guard judges.
    return _startClient(QStringLiteral("xmessage"), {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                                                     QStringLiteral("320x200"), QStringLiteral("Something else")},
                        _xEnvironment());
}

QJsonArray GnomeSession::shellWindows()
{
    const QDBusMessage reply = _bus().call(
        QDBusMessage::createMethodCall(QString::fromLatin1(gnome_window_watch::service),
                                       QString::fromLatin1(gnome_window_watch::path),
                                       QString::fromLatin1(gnome_window_watch::interface), QStringLiteral("List")),
        QDBus::Block, 5000);
    return QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array();
}

QVariantMap GnomeSession::extensionInfo()
{
    const QDBusMessage reply = _bus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                       QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"))
            << QString::fromLatin1(gnome_window_watch::uuid),
        QDBus::Block, 5000);
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}
