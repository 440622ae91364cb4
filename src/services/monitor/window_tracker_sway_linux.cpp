#include "core/log.h"
#include "services/monitor/window_tracker_backends.h"
#include "services/monitor/window_tracker_reported_linux.h"
#include "services/monitor/window_tracker_sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>

#include <algorithm>
#include <deque>
#include <vector>

// sway's view of its windows through its IPC socket: one connection
// subscribed to window and workspace events, another for requests. The tree
// is asked for again only after sway reports a change, so a guard tick on a
// desktop where nothing happened costs nothing but a copy of the last answer.
// Windows that sway puts in its scratchpad are hidden from the user, which is
// how this desktop minimises.

namespace {

// Connecting and the first answer come from a local process that is already
// running; a compositor that does not answer by then is treated as gone.
constexpr int firstAnswerMs = 2000;
constexpr QLatin1StringView scratchpadName("__i3_scratch");

// Where a node of the tree is: a window in the scratchpad is put away, one on
// a workspace its output does not show is elsewhere.
struct Place {
    QString shownWorkspace;
    bool inScratchpad = false;
    bool elsewhere = false;
};

class SwayWindowTracker final : public QObject, public WindowTracker {
  public:
    explicit SwayWindowTracker(const QString& socketPath);
    ~SwayWindowTracker() override;
    SwayWindowTracker(const SwayWindowTracker&) = delete;
    SwayWindowTracker& operator=(const SwayWindowTracker&) = delete;

    std::optional<WindowInfo> getActiveWindow() override { return _reported.active(); }
    QList<WindowInfo> allWindows() override { return _reported.windows(); }
    void minimize(WindowHandle handle) override;
    void restore(WindowHandle handle) override;

  private:
    bool _connect(QLocalSocket& socket, const QString& socketPath);
    void _askTree();
    void _run(const QString& command);
    void _readEvents();
    void _readReplies();
    void _takeTree(const QByteArray& json);
    void _collect(const QJsonObject& node, Place place, std::vector<ReportedWindows::Entry>& reported);
    void _giveUp(const QString& why);

    QLocalSocket _events;
    QLocalSocket _requests;
    QByteArray _eventBuffer;
    QByteArray _replyBuffer;
    // The types of the requests sent and not yet answered, oldest first.
    std::deque<quint32> _awaited;
    bool _treeAsked = false;
    bool _treeStale = false;
    bool _gaveUp = false;
    ReportedWindows _reported;
};

SwayWindowTracker::SwayWindowTracker(const QString& socketPath)
{
    if (!_connect(_events, socketPath) || !_connect(_requests, socketPath)) {
        _giveUp(QStringLiteral("sway's IPC socket \"%1\" does not answer").arg(socketPath));
        return;
    }
    connect(&_events, &QLocalSocket::readyRead, this, &SwayWindowTracker::_readEvents);
    connect(&_requests, &QLocalSocket::readyRead, this, &SwayWindowTracker::_readReplies);
    for (QLocalSocket* socket : {&_events, &_requests})
        connect(socket, &QLocalSocket::disconnected, this,
                [this] { _giveUp(QStringLiteral("sway closed its IPC socket")); });
    _events.write(swayMessage(swaySubscribe, R"(["window","workspace"])"));
    _askTree();
    // The guard asks right after making its tracker: the first tree is
    // waited for on the socket itself (no event loop runs meanwhile).
    while (_treeAsked && !_gaveUp && _requests.waitForReadyRead(firstAnswerMs))
        _readReplies();
    if (_treeAsked && !_gaveUp)
        _giveUp(QStringLiteral("sway did not answer"));
}

// A socket closing as it is destroyed says "disconnected" to a tracker that
// is partly gone already.
SwayWindowTracker::~SwayWindowTracker()
{
    _events.disconnect(this);
    _requests.disconnect(this);
}

bool SwayWindowTracker::_connect(QLocalSocket& socket, const QString& socketPath)
{
    socket.connectToServer(socketPath);
    return socket.waitForConnected(firstAnswerMs);
}

void SwayWindowTracker::minimize(WindowHandle handle)
{
    _run(QStringLiteral("[con_id=%1] move scratchpad").arg(handle));
}

// A window shown from the scratchpad floats over the others; making it tiled
// again takes it out of the scratchpad for good.
void SwayWindowTracker::restore(WindowHandle handle)
{
    const WindowInfo* known = _reported.find(handle);
    if (known != nullptr && known->minimized)
        _run(QStringLiteral("[con_id=%1] scratchpad show, floating disable, focus").arg(handle));
    else
        _run(QStringLiteral("[con_id=%1] focus").arg(handle));
}

void SwayWindowTracker::_askTree()
{
    if (_gaveUp)
        return;
    if (_treeAsked) {
        _treeStale = true;
        return;
    }
    _treeAsked = true;
    _treeStale = false;
    _awaited.push_back(swayGetTree);
    _requests.write(swayMessage(swayGetTree, {}));
}

void SwayWindowTracker::_run(const QString& command)
{
    if (_gaveUp)
        return;
    _awaited.push_back(swayRunCommand);
    _requests.write(swayMessage(swayRunCommand, command.toUtf8()));
}

// Any window or workspace event can change what is shown, its title or what
// is in front; the tree tells all of it at once.
void SwayWindowTracker::_readEvents()
{
    _eventBuffer += _events.readAll();
    bool changed = false;
    while (const std::optional<SwayMessage> event = takeSwayMessage(_eventBuffer))
        changed = changed || (event->type & swayEventBit) != 0;
    if (changed)
        _askTree();
}

void SwayWindowTracker::_readReplies()
{
    _replyBuffer += _requests.readAll();
    while (const std::optional<SwayMessage> reply = takeSwayMessage(_replyBuffer)) {
        if (_awaited.empty() || _awaited.front() != reply->type)
            continue;
        _awaited.pop_front();
        if (reply->type == swayGetTree) {
            _treeAsked = false;
            _takeTree(reply->payload);
            if (_treeStale)
                _askTree();
        } else if (reply->type == swayRunCommand) {
            for (const QJsonValue& result : QJsonDocument::fromJson(reply->payload).array())
                if (!result[QLatin1String("success")].toBool())
                    logLine(QStringLiteral("[WindowTracker] sway refused a command: %1")
                                .arg(result[QLatin1String("error")].toString()));
        }
    }
}

void SwayWindowTracker::_takeTree(const QByteArray& json)
{
    std::vector<ReportedWindows::Entry> reported;
    _collect(QJsonDocument::fromJson(json).object(), Place{}, reported);
    _reported.take(std::move(reported));
}

// Children in the order they last had the focus, so the windows come front
// to back as far as sway keeps an order.
void SwayWindowTracker::_collect(const QJsonObject& node, Place place, std::vector<ReportedWindows::Entry>& reported)
{
    const QJsonValue pid = node[QLatin1String("pid")];
    if (!pid.isUndefined()) {
        ReportedWindows::Entry& item = reported.emplace_back();
        item.window.handle = static_cast<WindowHandle>(node[QLatin1String("id")].toInteger());
        item.window.title = node[QLatin1String("name")].toString().trimmed();
        item.window.minimized = place.inScratchpad;
        item.pid = pid.toInteger();
        item.active = node[QLatin1String("focused")].toBool();
        const QJsonObject rect = node[QLatin1String("rect")].toObject();
        item.width = rect[QLatin1String("width")].toInt();
        item.height = rect[QLatin1String("height")].toInt();
        item.elsewhere = place.elsewhere;
        return;
    }
    const QString type = node[QLatin1String("type")].toString();
    const QString name = node[QLatin1String("name")].toString();
    if (type == QLatin1String("output")) {
        place.shownWorkspace = node[QLatin1String("current_workspace")].toString();
    } else if (type == QLatin1String("workspace")) {
        place.inScratchpad = name == scratchpadName;
        place.elsewhere = !place.inScratchpad && name != place.shownWorkspace;
    }
    QList<QJsonObject> children;
    for (const QLatin1StringView key : {QLatin1StringView("nodes"), QLatin1StringView("floating_nodes")})
        for (const QJsonValue& child : node[key].toArray())
            children.append(child.toObject());
    std::vector<qint64> focus;
    for (const QJsonValue& id : node[QLatin1String("focus")].toArray())
        focus.push_back(id.toInteger());
    const auto rank = [&focus](const QJsonObject& child) {
        return std::ranges::find(focus, child[QLatin1String("id")].toInteger()) - focus.begin();
    };
    std::ranges::stable_sort(children, {}, rank);
    for (const QJsonObject& child : children)
        _collect(child, place, reported);
}

void SwayWindowTracker::_giveUp(const QString& why)
{
    if (_gaveUp)
        return;
    _gaveUp = true;
    _reported.lose(why);
    _events.abort();
    _requests.abort();
}

} // namespace

std::unique_ptr<WindowTracker> createSwayWindowTracker(const QString& socketPath)
{
    return std::make_unique<SwayWindowTracker>(socketPath);
}
