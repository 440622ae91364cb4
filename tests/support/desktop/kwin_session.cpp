#include "support/desktop/kwin_session.h"

#include "support/desktop/session_client.h"

#include "support/event_loop.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUuid>

namespace {

const char* const sessionVariables[] = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                                        "XAUTHORITY"};
const QString socketName = QStringLiteral("wayland-kwin-test");

// Lists KWin's windows, whatever it makes of them, back to @SERVICE@.
constexpr char probeScript[] = R"JS(
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
var active = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
var windows = [];
for (var i = 0; i < list.length; ++i) {
    var w = list[i];
    var g = w.frameGeometry;
    windows.push({caption: w.caption, pid: w.pid, resourceClass: String(w.resourceClass), minimized: w.minimized,
                  active: w === active, xwayland: w.windowId > 0, x: g.x, y: g.y, width: g.width, height: g.height});
}
var area = workspace.clientArea(0, active ? active : list[0]);
callDBus("@SERVICE@", "/Probe", "org.quorvel.Probe", "report",
         JSON.stringify({windows: windows, workArea: {x: area.x, y: area.y, width: area.width, height: area.height}}));
)JS";

// Takes the probe's one call.
class ProbeReceiver final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        report = message.arguments().value(0).toString();
        return true;
    }
    QString report;
};

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

KWinSession::KWinSession()
{
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty()) {
        _failure = QStringLiteral("needs kwin_wayland");
        return;
    }
    const QString folder = _runtime.path();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(folder).mkdir(QStringLiteral("bin"));
    const QString kwinCopy = folder + QStringLiteral("/bin/kwin_wayland");
    if (!QFile::copy(installed, kwinCopy)) {
        _failure = QStringLiteral("cannot copy kwin_wayland");
        return;
    }

    _busAddress = QStringLiteral("unix:path=") + folder + QStringLiteral("/bus");
    _bus.setStandardOutputFile(QProcess::nullDevice());
    _bus.setStandardErrorFile(folder + QStringLiteral("/bus.log"));
    _bus.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + _busAddress});
    if (!waitUntil([&] { return QFile::exists(folder + QStringLiteral("/bus")) || _bus.state() == QProcess::NotRunning; },
                   15000) ||
        _bus.state() == QProcess::NotRunning) {
        _failure = QStringLiteral("the session bus did not start: ") + readFile(folder + QStringLiteral("/bus.log"));
        return;
    }

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
    environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
    _kwin.setProcessEnvironment(environment);
    _kwin.setStandardOutputFile(QProcess::nullDevice());
    _kwin.setStandardErrorFile(folder + QStringLiteral("/kwin.log"));
    // KWin starts the program it is given once XWayland is up, with the
    // session's X display in its environment.
    const QString displayFile = folder + QStringLiteral("/x-display");
    _kwin.start(kwinCopy, {QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"),
                           QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities"),
                           QStringLiteral("--width"), QStringLiteral("1280"), QStringLiteral("--height"),
                           QStringLiteral("800"), QStringLiteral("--socket"), socketName, QStringLiteral("--xwayland"),
                           QStringLiteral("/bin/sh -c 'echo \"$DISPLAY\" > %1.part && mv %1.part %1'").arg(displayFile)});

    // The bus's socket file shows up a moment before the bus takes calls.
    const QString probeName = QStringLiteral("kwin-session-") + folder;
    const auto kwinOnTheBus = [&] {
        QDBusConnection bus = QDBusConnection::connectToBus(_busAddress, probeName);
        if (!bus.isConnected()) {
            QDBusConnection::disconnectFromBus(probeName);
            return false;
        }
        return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
    };
    bool registered = false;
    const bool up = waitUntil(
        [&] {
            registered = registered || kwinOnTheBus();
            return (registered && QFile::exists(displayFile)) || _kwin.state() == QProcess::NotRunning;
        },
        30000);
    QDBusConnection::disconnectFromBus(probeName);
    if (!up || _kwin.state() == QProcess::NotRunning) {
        _failure = QStringLiteral("KWin did not start (%1 on the bus, %2 its X display): %3")
                       .arg(registered ? QStringLiteral("is") : QStringLiteral("not"),
                            QFile::exists(displayFile) ? QStringLiteral("named") : QStringLiteral("without"),
                            readFile(folder + QStringLiteral("/kwin.log")).right(600));
        return;
    }
    _xDisplay = readFile(displayFile).trimmed();

    const QProcessEnvironment client = clientEnvironment();
    for (const char* name : sessionVariables) {
        _savedEnvironment[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        const QString value = client.value(QString::fromLatin1(name));
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
}

KWinSession::~KWinSession()
{
    stop();
    if (_bus.state() != QProcess::NotRunning) {
        _bus.terminate();
        _bus.waitForFinished(5000);
    }
    for (const auto& [name, value] : _savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void KWinSession::stop()
{
    for (const std::unique_ptr<QProcess>& client : _clients) {
        client->kill();
        client->waitForFinished(5000);
    }
    _clients.clear();
    if (_kwin.state() == QProcess::NotRunning)
        return;
    _kwin.terminate();
    if (!_kwin.waitForFinished(10000)) {
        _kwin.kill();
        _kwin.waitForFinished(5000);
    }
}

QProcessEnvironment KWinSession::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
    environment.insert(QStringLiteral("DISPLAY"), _xDisplay);
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    return environment;
}

void KWinSession::openWindow(const QString& title, bool onXWayland, int retitleMs)
{
    QStringList arguments{title};
    if (retitleMs > 0)
        arguments << QString::number(retitleMs);
    openClient(QStringLiteral(TEST_WINDOW), arguments, onXWayland);
}

qint64 KWinSession::openClient(const QString& program, const QStringList& arguments, bool onXWayland)
{
    QProcessEnvironment environment = clientEnvironment();
    if (onXWayland)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return startSessionClient(_clients, program, arguments, environment);
}

QJsonObject KWinSession::desktop() const
{
    const QString name = QStringLiteral("probe-%1").arg(++_probes);
    QDBusConnection bus = QDBusConnection::connectToBus(_busAddress, QStringLiteral("kwin-probe-") + name);
    ProbeReceiver receiver;
    bus.registerVirtualObject(QStringLiteral("/Probe"), &receiver);
    QString text = QString::fromLatin1(probeScript);
    text.replace(QLatin1String("@SERVICE@"), bus.baseService());
    const QString path = _runtime.filePath(name + QStringLiteral(".js"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    file.close();

    const auto kwin = [&](const QString& object, const QString& interface, const QString& method,
                          const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), object, interface, method);
        call.setArguments(arguments);
        return bus.call(call, QDBus::Block, 5000);
    };
    const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
    const QDBusMessage loaded =
        kwin(QStringLiteral("/Scripting"), scripting, QStringLiteral("loadScript"), {path, name});
    const int id = loaded.arguments().value(0).toInt();
    if (kwin(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {}).type() ==
        QDBusMessage::ErrorMessage)
        kwin(QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
             QStringLiteral("run"), {});
    waitUntil([&] { return !receiver.report.isEmpty(); }, 10000);
    kwin(QStringLiteral("/Scripting"), scripting, QStringLiteral("unloadScript"), {name});
    bus.unregisterObject(QStringLiteral("/Probe"));
    QDBusConnection::disconnectFromBus(bus.name());
    return QJsonDocument::fromJson(receiver.report.toUtf8()).object();
}

std::optional<QJsonObject> KWinSession::window(const QString& title) const
{
    for (const QJsonValue& window : desktop()[QLatin1String("windows")].toArray())
        if (window[QLatin1String("caption")].toString() == title)
            return window.toObject();
    return std::nullopt;
}
