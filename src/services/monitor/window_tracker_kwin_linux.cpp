#include "core/log.h"
#include "services/monitor/window_tracker_backends.h"
#include "services/monitor/window_tracker_reported_linux.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <vector>

// KWin's view of its windows through a KWin script that this tracker loads
// over D-Bus and that stays loaded: on KWin's own signals (a window added,
// removed, renamed, minimised or brought to the front) it sends the whole
// list back to this tracker's D-Bus connection, so a guard tick on a desktop
// where nothing happened costs nothing but a copy of the last list. A window
// is put away or brought back by a short script of its own, loaded for that
// one request and unloaded when it reports back.
//
// KWin also offers its windows through a Wayland protocol, but only to a
// program whose installed desktop file names that protocol and this very
// binary: a program run from a build folder or a portable copy would still
// need the script, so the script is the one way that always works.

namespace {

constexpr QLatin1StringView kwinService("org.kde.KWin");
constexpr QLatin1StringView scriptingInterface("org.kde.kwin.Scripting");
constexpr QLatin1StringView trackerPath("/WindowTracker");
constexpr QLatin1StringView trackerInterface("org.quorvel.WindowTracker");
// KWin is a local process that is already running; one that does not answer
// by then (a busy machine included) is treated as gone.
constexpr int firstAnswerMs = 5000;

// KWin 5 names a window a "client" where KWin 6 says "window"; the script
// takes whichever names the running KWin has.
constexpr char watchScript[] = R"JS(
var listWindows = workspace.windowList ? function () { return workspace.windowList(); }
                                       : function () { return workspace.clientList(); };
function activeWindow() { return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient; }
// Every window KWin has, with what KWin knows of it: which of them the guard
// sees is the program's rule, the same on every desktop.
function onCurrentDesktop(w) {
    if (w.onAllDesktops)
        return true;
    if (w.desktops !== undefined)
        return w.desktops.indexOf(workspace.currentDesktop) >= 0;
    return w.desktop === workspace.currentDesktop;
}
function send() {
    var active = activeWindow();
    var stacked = listWindows().slice();
    stacked.sort(function (a, b) { return b.stackingOrder - a.stackingOrder; });
    var windows = stacked.map(function (w) {
        return {id: String(w.internalId), title: w.caption, pid: w.pid, minimized: w.minimized,
                width: w.width, height: w.height, desktopPart: !!(w.dock || w.desktopWindow),
                elsewhere: !onCurrentDesktop(w)};
    });
    callDBus("@SERVICE@", "@PATH@", "@INTERFACE@", "windows",
             JSON.stringify({active: active ? String(active.internalId) : "", windows: windows}));
}
// Several signals of one change (a window minimised, another activated) make
// one report, where KWin offers its scripts a timer.
var pending = typeof QTimer === "undefined" ? null : new QTimer();
if (pending) {
    pending.singleShot = true;
    pending.interval = 0;
    pending.timeout.connect(send);
}
function changed() {
    if (pending)
        pending.start();
    else
        send();
}
function watch(w) {
    var signals = [w.captionChanged, w.minimizedChanged, w.frameGeometryChanged, w.geometryShapeChanged,
                   w.desktopChanged, w.desktopsChanged];
    for (var i = 0; i < signals.length; ++i)
        if (signals[i])
            signals[i].connect(changed);
}
var known = listWindows();
for (var i = 0; i < known.length; ++i)
    watch(known[i]);
(workspace.windowAdded || workspace.clientAdded).connect(function (w) { watch(w); changed(); });
(workspace.windowRemoved || workspace.clientRemoved).connect(changed);
(workspace.windowActivated || workspace.clientActivated).connect(changed);
if (workspace.stackingOrderChanged)
    workspace.stackingOrderChanged.connect(changed);
workspace.currentDesktopChanged.connect(changed);
send();
)JS";

// One request about one window; @ACTION@ is "minimize" or "restore".
constexpr char requestScript[] = R"JS(
// KWin 6 lists its desktops; KWin 5 counts them and numbers them from 1.
function putOutOfSight(w) {
    if (typeof workspace.desktops !== "number") {
        var desktops = workspace.desktops;
        var away = desktops[desktops.length - 1];
        if (desktops.length < 2 || away === workspace.currentDesktop) {
            workspace.createDesktop(desktops.length, "Put away");
            away = workspace.desktops[workspace.desktops.length - 1];
        }
        w.desktops = [away];
        return;
    }
    if (workspace.desktops < 2 || workspace.currentDesktop === workspace.desktops)
        workspace.desktops = workspace.desktops + 1;
    w.desktop = workspace.desktops;
}
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i) {
    var w = list[i];
    if (String(w.internalId) !== "@WINDOW@")
        continue;
    if ("@ACTION@" === "minimize") {
        w.minimized = true;
        // KWin keeps some kinds of window up (utility windows among them):
        // such a one goes to a virtual desktop of its own, out of sight.
        if (!w.minimized)
            putOutOfSight(w);
    } else {
        if (typeof workspace.desktops !== "number")
            w.desktops = [workspace.currentDesktop];
        else if (w.desktop !== -1)
            w.desktop = workspace.currentDesktop;
        w.minimized = false;
        if (workspace.activeWindow !== undefined)
            workspace.activeWindow = w;
        else
            workspace.activeClient = w;
    }
}
callDBus("@SERVICE@", "@PATH@", "@INTERFACE@", "requestDone", "@NAME@");
)JS";

class KWinWindowTracker final : public QObject, public WindowTracker, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.WindowTracker")

  public:
    explicit KWinWindowTracker(const QString& busAddress);
    ~KWinWindowTracker() override;
    KWinWindowTracker(const KWinWindowTracker&) = delete;
    KWinWindowTracker& operator=(const KWinWindowTracker&) = delete;

    std::optional<WindowInfo> getActiveWindow() override { return _reported.active(); }
    QList<WindowInfo> allWindows() override { return _reported.windows(); }
    void minimize(WindowHandle handle) override { _request(handle, QStringLiteral("minimize")); }
    void restore(WindowHandle handle) override { _request(handle, QStringLiteral("restore")); }

  public Q_SLOTS:
    // What the watching script sends on every change.
    Q_SCRIPTABLE void windows(const QString& json);
    // A request script has done its work and can go.
    Q_SCRIPTABLE void requestDone(const QString& name);

  private:
    QString _writeScript(const QString& name, QString text);
    // Loads and starts a script file under a name; false when KWin refused it.
    bool _startScript(const QString& path, const QString& name);
    void _startScriptAsync(const QString& path, const QString& name);
    QDBusMessage _runMessage(int id, bool kwin6) const;
    void _request(WindowHandle handle, const QString& action);
    void _unload(const QString& name, bool wait);
    WindowHandle _handleFor(const QString& internalId);
    void _giveUp(const QString& why);
    // Whether the call being answered comes from KWin: any program on the
    // bus could call this object.
    bool _calledByKWin() const { return message().service() == _kwinOwner; }

    QDBusConnection _bus;
    // KWin's unique name on the bus.
    QString _kwinOwner;
    // KWin's process: its own windows (on-screen displays, its dialogs) are the desktop's.
    qint64 _kwinPid = 0;
    QTemporaryDir _scripts;
    QString _watchName;
    QDBusServiceWatcher _kwinWatcher;
    bool _received = false;
    bool _gaveUp = false;
    int _requestsMade = 0;
    WindowHandle _handlesGiven = 0;
    ReportedWindows _reported;
    // KWin names a window by a UUID; the guard by a number that stays the
    // window's for as long as the tracker lives.
    QHash<QString, WindowHandle> _handles;
    QHash<WindowHandle, QString> _internalIds;
};

// A connection of its own: its unique name is where the script answers, and
// nothing else of the program sees those calls.
QDBusConnection connectToSessionBus(const QString& busAddress)
{
    const QString name = QStringLiteral("quorvel-kwin-") + QUuid::createUuid().toString(QUuid::Id128);
    return busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                : QDBusConnection::connectToBus(busAddress, name);
}

KWinWindowTracker::KWinWindowTracker(const QString& busAddress) : _bus(connectToSessionBus(busAddress))
{
    if (!_bus.isConnected() || !_scripts.isValid()) {
        _giveUp(QStringLiteral("the session bus does not answer"));
        return;
    }
    _bus.registerObject(trackerPath, this, QDBusConnection::ExportScriptableSlots);
    _kwinWatcher.setConnection(_bus);
    _kwinWatcher.addWatchedService(kwinService);
    _kwinWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&_kwinWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { _giveUp(QStringLiteral("KWin left the session bus")); });

    _kwinOwner = _bus.interface()->serviceOwner(kwinService).value();
    _kwinPid = _bus.interface()->servicePid(_kwinOwner).value();
    _watchName = QStringLiteral("quorvel-window-watch-") + _bus.baseService();
    const QString path = _writeScript(QStringLiteral("watch.js"), QString::fromLatin1(watchScript));
    if (path.isEmpty() || !_startScript(path, _watchName)) {
        _giveUp(QStringLiteral("KWin did not run the window script"));
        return;
    }
    // The guard asks right after making its tracker: the first list is
    // taken from the calls waiting for this object, and nothing else runs
    // meanwhile.
    const QDeadlineTimer deadline(firstAnswerMs);
    while (!_received && !_gaveUp && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (!_received)
            QThread::msleep(1);
    }
    if (!_received)
        _giveUp(QStringLiteral("KWin's window script did not answer"));
}

KWinWindowTracker::~KWinWindowTracker()
{
    if (!_gaveUp)
        _unload(_watchName, true);
    _bus.unregisterObject(trackerPath);
    QDBusConnection::disconnectFromBus(_bus.name());
}

QString KWinWindowTracker::_writeScript(const QString& name, QString text)
{
    text.replace(QLatin1String("@SERVICE@"), _bus.baseService())
        .replace(QLatin1String("@PATH@"), trackerPath)
        .replace(QLatin1String("@INTERFACE@"), trackerInterface);
    QFile file(_scripts.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        return {};
    return file.fileName();
}

// KWin 5 serves a loaded script at /<id>, KWin 6 at /Scripting/Script<id>.
QDBusMessage KWinWindowTracker::_runMessage(int id, bool kwin6) const
{
    const QString path = kwin6 ? QStringLiteral("/Scripting/Script%1").arg(id) : QStringLiteral("/%1").arg(id);
    return QDBusMessage::createMethodCall(kwinService, path, QStringLiteral("org.kde.kwin.Script"),
                                          QStringLiteral("run"));
}

bool KWinWindowTracker::_startScript(const QString& path, const QString& name)
{
    QDBusMessage load = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"), scriptingInterface,
                                                       QStringLiteral("loadScript"));
    load << path << name;
    const QDBusMessage loaded = _bus.call(load, QDBus::Block, firstAnswerMs);
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().value(0).toInt() < 0)
        return false;
    const int id = loaded.arguments().value(0).toInt();
    for (const bool kwin6 : {false, true})
        if (_bus.call(_runMessage(id, kwin6), QDBus::Block, firstAnswerMs).type() == QDBusMessage::ReplyMessage)
            return true;
    return false;
}

void KWinWindowTracker::_startScriptAsync(const QString& path, const QString& name)
{
    QDBusMessage load = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"), scriptingInterface,
                                                       QStringLiteral("loadScript"));
    load << path << name;
    auto* loading = new QDBusPendingCallWatcher(_bus.asyncCall(load), this);
    connect(loading, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<int> id = *call;
        if (id.isError() || id.value() < 0) {
            logLine(QStringLiteral("[WindowTracker] KWin refused a window request: %1").arg(id.error().message()));
            return;
        }
        auto* running = new QDBusPendingCallWatcher(_bus.asyncCall(_runMessage(id.value(), false)), this);
        connect(running, &QDBusPendingCallWatcher::finished, this, [this, id = id.value()](QDBusPendingCallWatcher* run) {
            run->deleteLater();
            if (run->isError())
                _bus.asyncCall(_runMessage(id, true));
        });
    });
}

void KWinWindowTracker::_request(WindowHandle handle, const QString& action)
{
    const QString internalId = _internalIds.value(handle);
    if (_gaveUp || internalId.isEmpty())
        return;
    const QString name = QStringLiteral("%1-request-%2").arg(_watchName).arg(++_requestsMade);
    QString text = QString::fromLatin1(requestScript);
    text.replace(QLatin1String("@WINDOW@"), internalId)
        .replace(QLatin1String("@ACTION@"), action)
        .replace(QLatin1String("@NAME@"), name);
    const QString path = _writeScript(name + QStringLiteral(".js"), text);
    if (!path.isEmpty())
        _startScriptAsync(path, name);
}

void KWinWindowTracker::requestDone(const QString& name)
{
    if (!_calledByKWin() || !name.startsWith(_watchName))
        return;
    _unload(name, false);
    QFile::remove(_scripts.filePath(name + QStringLiteral(".js")));
}

void KWinWindowTracker::_unload(const QString& name, bool wait)
{
    QDBusMessage unload = QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"),
                                                         scriptingInterface, QStringLiteral("unloadScript"));
    unload << name;
    if (wait)
        _bus.call(unload, QDBus::Block, firstAnswerMs);
    else
        _bus.asyncCall(unload);
}

WindowHandle KWinWindowTracker::_handleFor(const QString& internalId)
{
    const auto known = _handles.constFind(internalId);
    if (known != _handles.cend())
        return *known;
    const WindowHandle handle = ++_handlesGiven;
    _handles.insert(internalId, handle);
    _internalIds.insert(handle, internalId);
    return handle;
}

void KWinWindowTracker::windows(const QString& json)
{
    if (_gaveUp || !_calledByKWin())
        return;
    _received = true;
    const QJsonObject list = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString activeId = list[QLatin1String("active")].toString();
    std::vector<ReportedWindows::Entry> reported;
    for (const QJsonValue& entry : list[QLatin1String("windows")].toArray()) {
        const QString internalId = entry[QLatin1String("id")].toString();
        ReportedWindows::Entry& item = reported.emplace_back();
        item.window.handle = _handleFor(internalId);
        item.window.title = entry[QLatin1String("title")].toString().trimmed();
        item.window.minimized = entry[QLatin1String("minimized")].toBool();
        item.pid = entry[QLatin1String("pid")].toInteger();
        item.active = internalId == activeId;
        item.width = entry[QLatin1String("width")].toInt();
        item.height = entry[QLatin1String("height")].toInt();
        item.claimsDesktopPart = entry[QLatin1String("desktopPart")].toBool();
        item.elsewhere = entry[QLatin1String("elsewhere")].toBool();
        item.system = item.pid != 0 && item.pid == _kwinPid;
    }
    _reported.take(std::move(reported));
}

void KWinWindowTracker::_giveUp(const QString& why)
{
    if (_gaveUp)
        return;
    _gaveUp = true;
    _reported.lose(why);
}

} // namespace

std::unique_ptr<WindowTracker> createKWinWindowTracker(const QString& busAddress)
{
    return std::make_unique<KWinWindowTracker>(busAddress);
}

#include "window_tracker_kwin_linux.moc"
