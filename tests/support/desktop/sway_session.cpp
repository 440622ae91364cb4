#include "support/desktop/sway_session.h"

#include "support/desktop/session_client.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <functional>

namespace {

const char* const sessionVariables[] = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SWAYSOCK"};

// A pseudo-user that owns nothing else here.
std::optional<passwd> nobody()
{
    const passwd* entry = getpwnam("nobody");
    return entry ? std::optional<passwd>(*entry) : std::nullopt;
}

std::optional<QJsonObject> findNode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& matches)
{
    if (matches(node))
        return node;
    for (const char* key : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node[QLatin1String(key)].toArray())
            if (std::optional<QJsonObject> found = findNode(child.toObject(), matches))
                return found;
    return std::nullopt;
}

} // namespace

SwaySession::SwaySession(bool withXWayland)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()) {
        _failure = QStringLiteral("needs sway");
        return;
    }
    const QString folder = _runtime.path();
    QFile config(folder + QStringLiteral("/config"));
    config.open(QIODevice::WriteOnly);
    config.write(withXWayland ? "xwayland enable\n" : "xwayland disable\n");
    config.write("output HEADLESS-1 resolution 1280x800\n");
    config.close();

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    _sway.setProcessEnvironment(environment);
    _sway.setStandardOutputFile(QProcess::nullDevice());
    _sway.setStandardErrorFile(folder + QStringLiteral("/sway.log"));
    const QStringList swayArguments{QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
    if (geteuid() == 0) {
        const std::optional<passwd> user = nobody();
        if (!user || chown(QFile::encodeName(folder).constData(), user->pw_uid, user->pw_gid) != 0) {
            _failure = QStringLiteral("cannot hand the runtime folder to nobody");
            return;
        }
        _sway.setProgram(QStringLiteral("setpriv"));
        _sway.setArguments(QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                       QStringLiteral("--clear-groups")} +
                           swayArguments);
    } else {
        _sway.setProgram(swayArguments.first());
        _sway.setArguments(swayArguments.mid(1));
    }
    _sway.start();

    const bool up = waitUntil(
        [&] {
            const QDir runtime(folder);
            for (const QString& name : runtime.entryList({QStringLiteral("wayland-*")}, QDir::System))
                if (!name.endsWith(QLatin1String(".lock")))
                    _waylandDisplay = name;
            const QStringList ipc = runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            if (!ipc.isEmpty())
                _ipcSocket = runtime.filePath(ipc.first());
            return (!_waylandDisplay.isEmpty() && !_ipcSocket.isEmpty()) || _sway.state() == QProcess::NotRunning;
        },
        15000);
    if (!up || _sway.state() == QProcess::NotRunning) {
        QFile log(folder + QStringLiteral("/sway.log"));
        log.open(QIODevice::ReadOnly);
        _failure = QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(log.readAll().right(600));
        return;
    }
    // The socket's file shows up before sway listens on it.
    if (!waitUntil([&] { return !tree().isEmpty() || _sway.state() == QProcess::NotRunning; }, 15000)) {
        _failure = QStringLiteral("sway does not answer on its IPC socket");
        return;
    }
    if (withXWayland) {
        // sway names its X display only to the programs it starts, and its
        // XWayland lets in only sway's own user: this one is let in too.
        const QString displayFile = folder + QStringLiteral("/x-display");
        QProcess::execute(QStringLiteral("swaymsg"),
                          {QStringLiteral("-s"), _ipcSocket, QStringLiteral("exec"),
                           QStringLiteral("xhost +si:localuser:%1 > /dev/null || true && echo \"$DISPLAY\" > %2.part && "
                                          "mv %2.part %2")
                               .arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name), displayFile)});
        QFile display(displayFile);
        if (!waitUntil([&] { return display.exists(); }, 15000) || !display.open(QIODevice::ReadOnly)) {
            _failure = QStringLiteral("sway did not name its X display");
            return;
        }
        _xDisplay = QString::fromLocal8Bit(display.readAll()).trimmed();
    }
    const QProcessEnvironment client = clientEnvironment();
    for (const char* name : sessionVariables) {
        _savedEnvironment[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, client.value(QString::fromLatin1(name)).toLocal8Bit());
    }
}

SwaySession::~SwaySession()
{
    stop();
    for (const auto& [name, value] : _savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void SwaySession::stop()
{
    for (const std::unique_ptr<QProcess>& client : _clients) {
        client->kill();
        client->waitForFinished(5000);
    }
    _clients.clear();
    if (_sway.state() == QProcess::NotRunning)
        return;
    _sway.terminate();
    if (!_sway.waitForFinished(10000)) {
        _sway.kill();
        _sway.waitForFinished(5000);
    }
}

QProcessEnvironment SwaySession::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (_xDisplay.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), _xDisplay);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), _waylandDisplay);
    environment.insert(QStringLiteral("SWAYSOCK"), _ipcSocket);
    return environment;
}

void SwaySession::openTerminal(const QString& title)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(clientEnvironment());
    client->setStandardOutputFile(QProcess::nullDevice());
    client->setStandardErrorFile(QProcess::nullDevice());
    client->start(QStringLiteral("foot"), {QStringLiteral("--title"), title, QStringLiteral("sleep"),
                                           QStringLiteral("3600")});
    _clients.push_back(std::move(client));
}

qint64 SwaySession::openClient(const QString& program, const QStringList& arguments, bool onXWayland)
{
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), onXWayland ? QStringLiteral("xcb") : QStringLiteral("wayland"));
    if (!onXWayland)
        environment.remove(QStringLiteral("DISPLAY"));
    return startSessionClient(_clients, program, arguments, environment);
}

QJsonObject SwaySession::tree() const
{
    QProcess message;
    message.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-s"), _ipcSocket, QStringLiteral("-r"), QStringLiteral("-t"),
                   QStringLiteral("get_tree")});
    message.waitForFinished(10000);
    return QJsonDocument::fromJson(message.readAllStandardOutput()).object();
}

std::optional<QJsonObject> SwaySession::window(const QString& title) const
{
    return findNode(tree(), [&](const QJsonObject& node) {
        return node.contains(QLatin1String("pid")) && node[QLatin1String("name")].toString() == title;
    });
}

QString SwaySession::workspaceOf(const QString& title) const
{
    QString found;
    const std::optional<QJsonObject> unused = findNode(tree(), [&](const QJsonObject& node) {
        if (node[QLatin1String("type")].toString() != QLatin1String("workspace"))
            return false;
        if (findNode(node, [&](const QJsonObject& inner) {
                return inner.contains(QLatin1String("pid")) && inner[QLatin1String("name")].toString() == title;
            }))
            found = node[QLatin1String("name")].toString();
        return !found.isEmpty();
    });
    return found;
}
