#include "core/app_paths.h"
#include "services/monitor/window_tracker_gnome.h"
#include "services/monitor/window_tracker_session_linux.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>

// The shell reads its extensions folder once, at login: a copy put there
// while it runs is seen only after the user logs out and in, while one that
// was there at login can be switched on at once.

namespace {

constexpr int shellAnswerMs = 1500;
// GetExtensionInfo's states for an extension the shell has loaded.
enum ShellExtensionState { enabled = 1, disabled = 2, initialized = 6 };

// What the shell, the user's folder and the program's own folder say.
struct Facts {
    // The folder of the extension the program brings for this shell; empty when it brings none.
    QString shipped;
    int shippedVersion = 0;
    // 0 when none is in the user's folder.
    int installedVersion = 0;
    // Empty when the running shell does not know the extension.
    QVariantMap info;
    // What the running extension says of itself; 0 when it does not run.
    uint runningVersion = 0;
};

QString connectionName()
{
    static int made = 0;
    return QStringLiteral("quorvel-gnome-setup-%1").arg(++made);
}

QDBusMessage callShell(QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                       const QVariantList& arguments, const QString& service = QStringLiteral("org.gnome.Shell"))
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return bus.call(message, QDBus::Block, shellAnswerMs);
}

QVariant property(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& name)
{
    const QDBusMessage reply = callShell(bus, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"), {interface, name}, service);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant()
                                                      : QVariant();
}

int metadataVersion(const QString& folder)
{
    QFile file(folder + QStringLiteral("/metadata.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("version")).toInt();
}

// Shells from 45 on load extensions as modules, older ones as scripts; each
// gets the variant made for it.
QString shippedFolder(const QString& shellVersion)
{
    const QString variant = shellVersion.section(QLatin1Char('.'), 0, 0).toInt() >= 45 ? QStringLiteral("45")
                                                                                        : QStringLiteral("43");
    const std::optional<QString> metadata = findProjectFile(joinPath(
        {QStringLiteral("gnome-extension"), variant, QLatin1String(gnome_window_watch::uuid), QStringLiteral("metadata.json")}));
    return metadata ? QFileInfo(*metadata).absolutePath() : QString();
}

// Where the shell looks for this user's copy, as GNOME works it out.
QString installedFolder()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (!QDir::isAbsolutePath(data))
        data = environment.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.local/share");
    return data + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(gnome_window_watch::uuid);
}

Facts readFacts()
{
    Facts facts;
    const QString name = connectionName();
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        facts.shipped = shippedFolder(property(bus, QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                               QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion"))
                                          .toString());
        const QDBusMessage info =
            callShell(bus, QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.gnome.Shell.Extensions"),
                      QStringLiteral("GetExtensionInfo"), {QLatin1String(gnome_window_watch::uuid)});
        if (info.type() == QDBusMessage::ReplyMessage)
            facts.info = qdbus_cast<QVariantMap>(info.arguments().value(0));
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(gnome_window_watch::service)))
            facts.runningVersion = property(bus, QString::fromLatin1(gnome_window_watch::service),
                                            QString::fromLatin1(gnome_window_watch::path),
                                            QString::fromLatin1(gnome_window_watch::interface), QStringLiteral("Version"))
                                       .toUInt();
    }
    QDBusConnection::disconnectFromBus(name);
    facts.shippedVersion = metadataVersion(facts.shipped);
    facts.installedVersion = metadataVersion(installedFolder());
    return facts;
}

GnomeWatchState stateOf(const Facts& facts)
{
    const bool currentOnDisk = facts.installedVersion >= facts.shippedVersion && facts.installedVersion > 0;
    const int shellState = facts.info.value(QStringLiteral("state")).toInt();
    if (shellState == enabled && facts.runningVersion >= static_cast<uint>(facts.shippedVersion) &&
        facts.runningVersion > 0)
        return GnomeWatchState::ready;
    if ((shellState == disabled || shellState == initialized) && currentOnDisk)
        return GnomeWatchState::disabled;
    // Unknown to the shell, running an older copy, or refused by it: what
    // is on disk decides whether the next login mends it.
    if (currentOnDisk)
        return GnomeWatchState::awaitingLogin;
    return facts.installedVersion > 0 ? GnomeWatchState::outdated : GnomeWatchState::missing;
}

QString copyExtension(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return QStringLiteral("cannot create \"%1\"").arg(to);
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files)) {
        QFile source(file.absoluteFilePath());
        QSaveFile target(to + QLatin1Char('/') + file.fileName());
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
            target.write(source.readAll()) != source.size() || !target.commit())
            return QStringLiteral("cannot write \"%1\"").arg(target.fileName());
    }
    return {};
}

// gsettings prints a list of strings as GVariant text; entries are kept as
// printed (escapes and all) so other extensions' names go back unchanged.
QStringList printedStrings(const QString& printed)
{
    static const QRegularExpression quoted(QStringLiteral(R"('((?:[^'\\]|\\.)*)')"));
    QStringList strings;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(printed))
        strings << match.captured(1);
    return strings;
}

void runGsettings(const QStringList& arguments, std::function<void(QString failure, QString output)> then)
{
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, [process, then](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        const QString output = QString::fromUtf8(process->readAllStandardOutput());
        const QString error = QString::fromUtf8(process->readAllStandardError()).trimmed();
        then(status == QProcess::NormalExit && code == 0 ? QString() : QStringLiteral("gsettings: %1").arg(error),
             output);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, then](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        then(QStringLiteral("gsettings is not installed"), {});
    });
    process->start(QStringLiteral("gsettings"), arguments);
}

// Switched on for the next login: on the shell's list of enabled
// extensions, with user extensions allowed at all.
void enableAtLogin(std::function<void(GnomeWatchSetUp)> done)
{
    const QString schema = QStringLiteral("org.gnome.shell");
    runGsettings({QStringLiteral("get"), schema, QStringLiteral("enabled-extensions")},
                 [done, schema](const QString& readFailure, const QString& output) {
        if (!readFailure.isEmpty())
            return done({std::nullopt, readFailure});
        QStringList enabledList = printedStrings(output);
        if (!enabledList.contains(QLatin1String(gnome_window_watch::uuid)))
            enabledList << QLatin1String(gnome_window_watch::uuid);
        const QString printed = QStringLiteral("['%1']").arg(enabledList.join(QStringLiteral("', '")));
        runGsettings({QStringLiteral("set"), schema, QStringLiteral("enabled-extensions"), printed},
                     [done, schema](const QString& listFailure, const QString&) {
            if (!listFailure.isEmpty())
                return done({std::nullopt, listFailure});
            runGsettings({QStringLiteral("set"), schema, QStringLiteral("disable-user-extensions"), QStringLiteral("false")},
                         [done](const QString& failure, const QString&) {
                done(failure.isEmpty() ? GnomeWatchSetUp{GnomeWatchState::awaitingLogin, {}}
                                       : GnomeWatchSetUp{std::nullopt, failure});
            });
        });
    });
}

} // namespace

std::optional<GnomeWatchState> gnomeWatchState()
{
    const std::optional<WaylandCompositor> compositor = waylandCompositor(QProcessEnvironment::systemEnvironment());
    if (!compositor || compositor->command != QLatin1String("gnome-shell"))
        return std::nullopt;
    return stateOf(readFacts());
}

void setUpGnomeWatch(std::function<void(GnomeWatchSetUp)> done)
{
    const Facts facts = readFacts();
    if (facts.shipped.isEmpty())
        return done({std::nullopt, QStringLiteral("the GNOME Shell extension is missing from Quorvel's own folder")});
    // One the shell loaded at login can be switched on right away.
    if (stateOf(facts) == GnomeWatchState::disabled) {
        const QString name = connectionName();
        bool switchedOn = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            const QDBusMessage reply =
                callShell(bus, QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.gnome.Shell.Extensions"),
                          QStringLiteral("EnableExtension"), {QLatin1String(gnome_window_watch::uuid)});
            switchedOn = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
        }
        QDBusConnection::disconnectFromBus(name);
        if (switchedOn)
            return done({GnomeWatchState::ready, {}});
    }
    if (facts.installedVersion < facts.shippedVersion)
        if (const QString failure = copyExtension(facts.shipped, installedFolder()); !failure.isEmpty())
            return done({std::nullopt, failure});
    enableAtLogin(std::move(done));
}
