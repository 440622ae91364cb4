#include "services/monitor/window_tracker_backends.h"
#include "services/monitor/window_tracker_gnome.h"
#include "services/monitor/window_tracker_reported_linux.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include <vector>

// GNOME Shell's view of its windows through the program's own shell
// extension. The extension says when anything shown changes; only then is the
// list read again, so a guard tick on a desktop where nothing happened costs a
// copy of the last answer and nothing on the bus.

namespace {

// How long an answer from the shell's own loop is waited for: the first list
// (the program waits for it), and each later one before it is asked again.
constexpr int answerMs = 2000;
constexpr int unknownSize = 4096;

// The shell is there but busy elsewhere (starting its X11 support, say): it
// will answer, later. Gone is what the bus says when nobody holds the name.
bool answersLate(const QDBusError& error)
{
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout;
}

// The bus the environment names now: the D-Bus library keeps the first
// session bus address a process used, for every later connection.
QDBusConnection connectToSessionBus(const QString& name)
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                             : QDBusConnection::connectToBus(address, name);
}

QString connectionName()
{
    static int made = 0;
    return QStringLiteral("quorvel-window-watch-%1").arg(++made);
}

class GnomeWindowTracker final : public QObject, public WindowTracker {
    Q_OBJECT
  public:
    GnomeWindowTracker();
    ~GnomeWindowTracker() override;
    GnomeWindowTracker(const GnomeWindowTracker&) = delete;
    GnomeWindowTracker& operator=(const GnomeWindowTracker&) = delete;

    std::optional<WindowInfo> getActiveWindow() override { return _reported.active(); }
    QList<WindowInfo> allWindows() override { return _reported.windows(); }
    void minimize(WindowHandle handle) override { _send(QStringLiteral("Minimize"), handle); }
    void restore(WindowHandle handle) override { _send(QStringLiteral("Activate"), handle); }

  private slots:
    void _changed();

  private:
    QDBusMessage _call(const QString& method) const;
    void _send(const QString& method, WindowHandle handle);
    void _takeList(const QDBusMessage& reply);

    const QString _connectionName = connectionName();
    QDBusConnection _bus;
    QDBusServiceWatcher _owner;
    bool _listAsked = false;
    bool _listStale = false;
    ReportedWindows _reported;
};

GnomeWindowTracker::GnomeWindowTracker()
    : _bus(connectToSessionBus(_connectionName)),
      _owner(QString::fromLatin1(gnome_window_watch::service), _bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // The shell restarting (a new login, an update) takes the extension with
    // it; it is read again as soon as it is back.
    connect(&_owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty())
                    _reported.lose(QStringLiteral("GNOME Shell's window watch left the session bus"));
                else
                    _changed();
            });
    _bus.connect(QString::fromLatin1(gnome_window_watch::service), QString::fromLatin1(gnome_window_watch::path),
                 QString::fromLatin1(gnome_window_watch::interface), QStringLiteral("Changed"), this,
                 SLOT(_changed()));
    // The guard asks right after making its tracker: the first list is
    // waited for (no event loop runs meanwhile).
    const QDBusMessage first = _bus.call(_call(QStringLiteral("List")), QDBus::Block, answerMs);
    if (first.type() == QDBusMessage::ReplyMessage)
        _takeList(first);
    else
        _reported.lose(QStringLiteral("GNOME Shell's window watch does not answer (%1)").arg(first.errorMessage()));
}

GnomeWindowTracker::~GnomeWindowTracker()
{
    _owner.disconnect(this);
    QDBusConnection::disconnectFromBus(_connectionName);
}

QDBusMessage GnomeWindowTracker::_call(const QString& method) const
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(gnome_window_watch::service),
                                          QString::fromLatin1(gnome_window_watch::path),
                                          QString::fromLatin1(gnome_window_watch::interface), method);
}

void GnomeWindowTracker::_send(const QString& method, WindowHandle handle)
{
    QDBusMessage message = _call(method);
    message << static_cast<uint>(handle);
    message.setAutoStartService(false);
    _bus.send(message);
}

// Reading the list is what asks the extension for the next Changed, so a
// change while the list is on its way is announced again.
void GnomeWindowTracker::_changed()
{
    if (_listAsked) {
        _listStale = true;
        return;
    }
    _listAsked = true;
    _listStale = false;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(_call(QStringLiteral("List")), answerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        _listAsked = false;
        const QDBusMessage reply = answered->reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            _takeList(reply);
        else if (answersLate(answered->error()))
            _listStale = true;  // what it listed last stands meanwhile
        else
            _reported.lose(QStringLiteral("GNOME Shell's window watch does not answer (%1)").arg(reply.errorMessage()));
        if (_listStale)
            _changed();
    });
}

void GnomeWindowTracker::_takeList(const QDBusMessage& reply)
{
    std::vector<ReportedWindows::Entry> reported;
    const QJsonArray list = QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array();
    for (const QJsonValue& entry : list) {
        ReportedWindows::Entry& item = reported.emplace_back();
        item.window.handle = static_cast<WindowHandle>(entry[QLatin1String("id")].toInteger());
        item.window.title = entry[QLatin1String("title")].toString().trimmed();
        item.window.minimized = entry[QLatin1String("minimized")].toBool();
        item.pid = entry[QLatin1String("pid")].toInteger();
        item.active = entry[QLatin1String("focused")].toBool() && !item.window.minimized;
        // A watch older than the program's reports no size: every window
        // it lists is taken as one to look at.
        item.width = entry[QLatin1String("width")].toInt(unknownSize);
        item.height = entry[QLatin1String("height")].toInt(unknownSize);
        item.claimsDesktopPart = entry[QLatin1String("desktopPart")].toBool();
        item.elsewhere = entry[QLatin1String("elsewhere")].toBool();
    }
    _reported.take(std::move(reported));
}

} // namespace

std::unique_ptr<WindowTracker> createGnomeWindowTracker()
{
    return std::make_unique<GnomeWindowTracker>();
}

bool gnomeWindowWatchAnswers()
{
    const QString name = connectionName();
    bool answers = false;
    {
        QDBusConnection bus = connectToSessionBus(name);
        answers = bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(gnome_window_watch::service));
    }
    QDBusConnection::disconnectFromBus(name);
    return answers;
}

#include "window_tracker_gnome_linux.moc"
