#include "support/browser_driver.h"

#include "support/event_loop.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString BrowserDriver::folder()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/support/browser");
}

namespace {

// A mount namespace of its own: as root directly, otherwise inside a user
// namespace of the same user. Mounts made in it never reach the machine.
QStringList privateMounts()
{
    QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        unshare.prepend(QStringLiteral("--map-current-user"));
#endif
    return unshare;
}

} // namespace

QStringList BrowserDriver::_arguments()
{
    return {folder() + QStringLiteral("/browser_driver.js"), QStringLiteral(QUORVEL_BINARY_DIR "/extension"),
            QStringLiteral(QUORVEL_BINARY_DIR "/extension-firefox")};
}

BrowserDriver::BrowserDriver()
{
    _process.setWorkingDirectory(folder());
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("node"), _arguments());
}

BrowserDriver::BrowserDriver(const SystemFolders& folders)
{
    _process.setWorkingDirectory(folder());
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(
        "mount --bind \"$1\" /usr/share/chromium && mount --bind \"$2\" /usr/share/mozilla/extensions && "
        "shift 2 && exec \"$@\"");
    _process.start(QStringLiteral("unshare"), privateMounts() + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                                              script, QStringLiteral("sh"),
                                                                              folders.chromiumShare,
                                                                              folders.mozillaExtensions,
                                                                              QStringLiteral("node")} +
                                                  _arguments());
}

QString BrowserDriver::whyNoPrivateMounts()
{
    for (const char* folder : {"/usr/share/chromium", "/usr/share/mozilla/extensions"}) {
        if (!QFileInfo(QString::fromLatin1(folder)).isDir())
            return QStringLiteral("%1 is missing: its browser is not installed").arg(QLatin1String(folder));
    }
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("unshare"), privateMounts() + QStringList{QStringLiteral("mount"), QStringLiteral("--bind"),
                                                                           QStringLiteral("/usr/share/chromium"),
                                                                           QStringLiteral("/usr/share/chromium")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return QStringLiteral("no private mount namespace here: ") + QString::fromUtf8(probe.readAll());
    return {};
}

BrowserDriver::~BrowserDriver()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    call(browserCommand("quit"));
    if (!waitUntil([this] { return _process.state() == QProcess::NotRunning; }, 10000))
        _process.kill();
    _process.waitForFinished(5000);
}

QJsonObject BrowserDriver::call(const QJsonObject& command, int timeoutMs)
{
    _process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    QByteArray line;
    waitUntil(
        [&] {
            if (_process.canReadLine())
                line = _process.readLine();
            return !line.isEmpty() || _process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool())
        << command.value(QStringLiteral("cmd")).toString().toStdString() << ": "
        << (line.isEmpty() ? std::string("no answer") : line.toStdString());
    return answer;
}

QJsonObject browserCommand(const char* name, std::initializer_list<std::pair<QString, QString>> fields)
{
    QJsonObject object{{QStringLiteral("cmd"), QString::fromLatin1(name)}};
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}
