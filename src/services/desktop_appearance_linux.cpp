#include "services/desktop_appearance.h"

#include "core/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeSchema = QStringLiteral("org.gnome.desktop.interface");
const QString busName = QStringLiteral("quorvel-appearance");

// The portal wraps its value in one variant, or in two for the older Read.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Hears the portal's SettingChanged; Qt D-Bus delivers signals to slots only.
class PortalListener : public QObject {
    Q_OBJECT
  public:
    std::function<void(uint)> heard;
  public slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        if (group == appearance && key == colorSchemeKey && heard)
            heard(unwrapped(value.variant()).toUInt());
    }
};

} // namespace

struct DesktopAppearance::Watch {
    explicit Watch(DesktopAppearance& appearance) : owner(appearance) {}

    DesktopAppearance& owner;
    QDBusConnection bus{busName};
    PortalListener listener;
    std::unique_ptr<QProcess> monitor;

    void askPortal(const QString& method)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
        call << appearance << colorSchemeKey;
        auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), &owner);
        QObject::connect(
            pending, &QDBusPendingCallWatcher::finished, &owner, [this, method](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QVariant> reply = *w;
                if (!reply.isError()) {
                    owner._take(DesktopAppearance::fromPortal(unwrapped(reply.value()).toUInt()),
                                QStringLiteral("portal"));
                    return;
                }
                // Portals before ReadOne know only Read; no portal at all, or
                // one without the setting, leaves GNOME's own.
                if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod) {
                    askPortal(QStringLiteral("Read"));
                    return;
                }
                logLine(QStringLiteral("[Theme] no appearance portal: ") + reply.error().message());
                readGnome();
            });
    }

    void readGnome()
    {
        // `gsettings monitor` says nothing until the value changes, so it
        // is read once first.
        auto* read = new QProcess(&owner);
        QObject::connect(read, &QProcess::finished, &owner, [this, read](int code, QProcess::ExitStatus status) {
            read->deleteLater();
            if (status != QProcess::NormalExit || code != 0) {
                logLine(QStringLiteral("[Theme] no GNOME colour setting: ") +
                        QString::fromUtf8(read->readAllStandardError()).trimmed());
                return;
            }
            owner._take(DesktopAppearance::fromGnome(QString::fromUtf8(read->readAllStandardOutput())),
                        QStringLiteral("gnome"));
            followGnome();
        });
        QObject::connect(read, &QProcess::errorOccurred, &owner, [read](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                logLine(QStringLiteral("[Theme] no GNOME colour setting: ") + read->errorString());
                read->deleteLater();
            }
        });
        read->start(owner._options.gsettings, {QStringLiteral("get"), gnomeSchema, colorSchemeKey});
    }

    void followGnome()
    {
        monitor = std::make_unique<QProcess>();
        // It goes with the program, even one that is killed.
        monitor->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QObject::connect(monitor.get(), &QProcess::readyReadStandardOutput, &owner, [this] {
            while (monitor->canReadLine()) {
                // "color-scheme: 'prefer-dark'"
                const QString line = QString::fromUtf8(monitor->readLine());
                const qsizetype colon = line.indexOf(u':');
                if (colon > 0 && line.left(colon).trimmed() == colorSchemeKey)
                    owner._take(DesktopAppearance::fromGnome(line.mid(colon + 1)), QStringLiteral("gnome"));
            }
        });
        monitor->start(owner._options.gsettings, {QStringLiteral("monitor"), gnomeSchema, colorSchemeKey});
    }
};

DesktopAppearance::DesktopAppearance(Options options, QObject* parent)
    : QObject(parent), _options(std::move(options)), _watch(std::make_unique<Watch>(*this))
{
}

DesktopAppearance::~DesktopAppearance()
{
    if (_watch->monitor) {
        _watch->monitor->kill();
        _watch->monitor->waitForFinished(1000);
    }
    if (!_options.busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(busName);
}

void DesktopAppearance::start()
{
    Watch& watch = *_watch;
    watch.bus = _options.busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                              : QDBusConnection::connectToBus(_options.busAddress, busName);
    if (!watch.bus.isConnected()) {
        watch.readGnome();
        return;
    }
    watch.listener.heard = [this](uint value) { _take(fromPortal(value), QStringLiteral("portal")); };
    // The slot's argument type must be known to Qt D-Bus before it can be matched.
    qRegisterMetaType<QDBusVariant>();
    if (!watch.bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                           &watch.listener, SLOT(settingChanged(QString, QString, QDBusVariant))))
        logLine(QStringLiteral("[Theme] cannot follow the portal: ") + watch.bus.lastError().message());
    watch.askPortal(QStringLiteral("ReadOne"));
}

#include "desktop_appearance_linux.moc"
