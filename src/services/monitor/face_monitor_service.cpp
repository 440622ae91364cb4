/*
 * Runs the detector sidecar as a child process and turns its JSON lines into a status text,
 * signals and callbacks. A launch goes from _spawn to _onStarted, which moves the process from
 * _startingProcess to _process; its output then passes through the line readers to _handleLine. An
 * exit goes through _onFinished to _onSidecarExit, which arms another launch or gives up. Handlers
 * compare their process with those two pointers, so late news from an abandoned one leaves the
 * state alone. Status changes run inside _notifyAfter, which signals them afterwards. Until
 * initialize has succeeded, start does nothing.
 */
#include "services/monitor/face_monitor_service.h"

#include "core/log.h"
#include "core/test_run.h"
#include "services/monitor/face_monitor_process.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString offline = QStringLiteral("Offline");
const QString located = QStringLiteral("Ready");
const QString notInstalled = QStringLiteral("Webcam monitor not installed");
const QString startingWebcam = QStringLiteral("Starting webcam…");
const QString monitoring = QStringLiteral("Monitoring…");
const QString phoneInHand = QStringLiteral("Phone in your hand");
const QString tooDark = QStringLiteral("Too dark to see — not judging");
const QString nobodyAtDesk = QStringLiteral("No one at the desk");
const QString stopped = QStringLiteral("Stopped");
const QString needsPython = QStringLiteral("Webcam monitor needs Python — see README");
const QString noUsableVideo = QStringLiteral("Webcam opened no usable video");
const QString webcamStopped = QStringLiteral("Webcam stopped");
const QString keepsStopping = QStringLiteral("Webcam keeps stopping");
const QString webcamError = QStringLiteral("Webcam error");

// The text before the first line break.
QString firstLine(const QString& text)
{
    const auto lineBreak =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    // Without a line break the search ends at cend and the whole text is kept; "a\r\nb" gives "a".
    return text.left(lineBreak - text.cbegin());
}

}  // namespace

FaceMonitorService::FaceMonitorService(const Clock& clock, Options options, QObject* parent)
    : QObject(parent), _clock(clock), _search(std::move(options.search)),
      _ignoreTestRunMarker(options.ignoreTestRunMarker), _status(offline)
{
    // Both timers fire once per arming: a start arms this one, an unexpected exit the other.
    _readyTimer.setSingleShot(true);
    _readyTimer.setInterval(options.readyLimit);
    connect(&_readyTimer, &QTimer::timeout, this, [this] { _notifyAfter([this] { _onReadyTimeout(); }); });
    _retryTimer.setSingleShot(true);
    _retryTimer.setInterval(options.retryDelay);
    connect(&_retryTimer, &QTimer::timeout, this, [this] { _notifyAfter([this] { _onRetryTimeout(); }); });
}

FaceMonitorService::~FaceMonitorService()
{
    // Nothing outlives the monitor. Each process gets the forced stop, then is
    // reaped here: the kill makes that wait short, and QProcess would wait
    // anyway (with a warning) when destroyed running.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Waiting below can emit signals, and their handlers must not run on an object that is
        // being destroyed.
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning)
            continue;
        // Read before the wait, because QProcess no longer knows the id once the process has
        // ended.
        const qint64 pid = process->processId();
        face_monitor_process::forceStop(pid);
        process->waitForFinished(2000);
        face_monitor_process::stopLeftovers(pid);
    }
}

// Compares the facts before and after the work, so listeners hear the outcome and not the steps.
// If the status goes from "Monitoring…" to "Phone in your hand" and onPhoneUp then calls stop, the
// one statusChanged carries "Stopped".
void FaceMonitorService::_notifyAfter(const std::function<void()>& work)
{
    // A callback may call back in (a stop from onPhoneUp): the outer piece of
    // work reports for both.
    if (_notifying) {
        work();
        return;
    }
    const Facts before = _facts();
    _notifying = true;
    work();
    // Cleared before the signals go out, so a slot that calls back in gets a comparison and
    // signals of its own.
    _notifying = false;
    const Facts after = _facts();
    if (after == before)
        return;
    if (after.status != before.status)
        emit statusChanged(after.status);
    if (after.noBodySince != before.noBodySince)
        emit noBodySinceChanged();
    emit changed();
}

bool FaceMonitorService::initialize()
{
    if (_initialized)
        return true;
    if (!_ignoreTestRunMarker && isTestRun())
        return false;
    bool available = false;
    _notifyAfter([&] {
        _exePath = findSidecarExe(_search);
        // The script is looked for only when there is no executable, so after success exactly one
        // path is set; _spawn relies on that when it dereferences one.
        _scriptPath = _exePath ? std::nullopt : findSidecarScript(_search);
        if (!_exePath && !_scriptPath) {
            _status = notInstalled;
            logLine(QStringLiteral("FaceMonitor: no bundled detector and no detector.py"));
            return;
        }
        logLine(QStringLiteral("FaceMonitor: sidecar at ") + (_exePath ? *_exePath : *_scriptPath));
        _initialized = true;
        _status = located;
        available = true;
    });
    return available;
}

void FaceMonitorService::start()
{
    if (!_initialized)
        return;
    _notifyAfter([this] {
        _wanted = true;
        // Refilled here and not on READY, so a sidecar that gets ready and then dies every time
        // still runs out of retries.
        _retries = 0;
        _lastError.reset();
        // After a stop during a launch, _starting is still true: setting _wanted again is enough
        // for _onStarted to keep that process, and a second one would compete with it.
        if (_process || _starting)
            return;
        // A restart that was still waiting would only find this start's process.
        _retryTimer.stop();
        _spawn();
    });
}

void FaceMonitorService::stop()
{
    _notifyAfter([this] {
        _wanted = false;
        _retryTimer.stop();
        _readyTimer.stop();
        // This ends only a process whose start was reported. One still launching is ended by
        // _onStarted, which finds _wanted false.
        _killSidecar();
        _clearSignals();
        if (_initialized)
            _status = stopped;
    });
}

void FaceMonitorService::replayPhone()
{
    if (_phoneUp && onPhoneUp)
        onPhoneUp(phoneInHand);
}

void FaceMonitorService::setNoBodyAlarm(bool on)
{
    if (on == _noBodyAlarm)
        return;
    _notifyAfter([&] { _noBodyAlarm = on; });
}

void FaceMonitorService::handleLine(const QString& line)
{
    _notifyAfter([&] { _handleLine(line); });
}

void FaceMonitorService::_handleLine(const QString& rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty())
        return;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &parseError);
    // Anything but a JSON object is logged as plain text and changes nothing; an object without a
    // string "event" is dropped without a log line.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        logLine(QStringLiteral("[sidecar] ") + line);
        return;
    }
    const QJsonObject object = document.object();
    const QJsonValue eventValue = object.value(QLatin1String("event"));
    if (!eventValue.isString())
        return;
    logLine(QStringLiteral("[sidecar] ") + line);

    const QString event = eventValue.toString();
    const QJsonValue msgValue = object.value(QLatin1String("msg"));
    const std::optional<QString> msg = msgValue.isString() ? std::optional(msgValue.toString()) : std::nullopt;

    if (event == QLatin1String("READY")) {
        // From here on the sidecar may run without limit; an error from before no longer explains
        // a later exit.
        _readyTimer.stop();
        _lastError.reset();
        _status = monitoring;
    } else if (event == QLatin1String("STATUS")) {
        _status = msg.value_or(QString());
    } else if (event == QLatin1String("PHONE_DISTRACTION")) {
        _status = phoneInHand;
        _phoneUp = true;
        if (onPhoneUp)
            onPhoneUp(phoneInHand);
    } else if (event == QLatin1String("ALARM_DISMISSED")) {
        _status = monitoring;
        _putPhoneDown();
    } else if (event == QLatin1String("LOW_LIGHT")) {
        // In the dark neither an empty desk nor a phone can be judged, so both findings are
        // withdrawn.
        _status = tooDark;
        _lowLight = true;
        _noBodySince.reset();
        _noBodyAlarm = false;
        if (onLowLight)
            onLowLight(true);
        _putPhoneDown();
    } else if (event == QLatin1String("LIGHT_OK")) {
        _status = monitoring;
        _lowLight = false;
    } else if (event == QLatin1String("NO_BODY")) {
        _status = nobodyAtDesk;
        // A repeated NO_BODY keeps the first time: events at 10:00 and 10:05 leave 10:00, so the
        // absence is measured from its beginning.
        if (!_noBodySince)
            _noBodySince = _clock.now();
    } else if (event == QLatin1String("BODY_BACK")) {
        _status = monitoring;
        _noBodySince.reset();
        _noBodyAlarm = false;
    } else if (event == QLatin1String("ERROR")) {
        logLine(QStringLiteral("FaceMonitor sidecar error: ") + msg.value_or(QString()));
        // A message that starts with a line break would otherwise show nothing.
        const QString shown = msg ? firstLine(*msg).trimmed() : QString();
        // Kept beyond this event, since _onSidecarExit builds its status from it if the sidecar
        // then exits. "Camera busy\ndetails" is stored as "Camera busy".
        _lastError = shown.isEmpty() ? webcamError : shown;
        _status = *_lastError;
        _clearSignals();
    }
}

void FaceMonitorService::_spawn()
{
    _status = startingWebcam;
    _starting = true;

    const bool script = !_exePath;
    const QString path = script ? *_scriptPath : *_exePath;
    auto* process = new QProcess(this);
    process->setWorkingDirectory(QFileInfo(path).absolutePath());
    if (script) {
        process->setProgram(face_monitor_process::pythonProgram());
        // With -u Python does not buffer its output, so events arrive when they are printed and
        // not when a buffer fills.
        process->setArguments({QStringLiteral("-u"), path});
    } else {
        process->setProgram(path);
    }
    face_monitor_process::prepare(*process);
    // New readers, so half a line left by an earlier process is never joined to this one's output.
    _stdout = FaceMonitorLineReader();
    _stderr = FaceMonitorLineReader();

    connect(process, &QProcess::started, this, [this, process] { _notifyAfter([&] { _onStarted(process); }); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            _notifyAfter([&] { _onFailedToStart(process); });
    });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { _readOutput(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { _readErrors(process); });

    // Set before start, which can report a failure before it returns; _onFailedToStart ignores a
    // process that is not named here.
    _startingProcess = process;
    process->start();
    // The id exists from the fork on; it is needed after the exit, when QProcess has forgotten it.
    const qint64 pid = process->processId();
    connect(process, &QProcess::finished, this, [this, process, pid] { _onFinished(process, pid); });
}

void FaceMonitorService::_onStarted(QProcess* process)
{
    // Reached from the started signal and from _readOutput, whichever comes first; the second call
    // stops here.
    if (process != _startingProcess)
        return;
    _startingProcess = nullptr;
    _starting = false;
    if (!_wanted) {
        logLine(QStringLiteral("FaceMonitor: stopped while starting; ending pid ") +
                QString::number(process->processId()));
        // _process was never set for it, so its exit only cleans up and leads to no retry.
        _cancelSubscriptions(process);
        _killProcess(process);
        return;
    }
    _process = process;
    _readyTimer.start();
    logLine(QStringLiteral("FaceMonitor: sidecar started (pid ") + QString::number(process->processId()) +
            QLatin1Char(')'));
}

void FaceMonitorService::_onFailedToStart(QProcess* process)
{
    if (process != _startingProcess)
        return;
    _startingProcess = nullptr;
    const QString error = process->errorString();
    logLine(QStringLiteral("FaceMonitor: failed to start: ") + error);
    _status = _exePath ? QStringLiteral("Could not start the webcam monitor: ") + error : needsPython;
    // A failed launch is not retried as an exit is; it takes another start().
    _wanted = false;
    _starting = false;
    // QProcess emits no finished signal after a failed start, so _onFinished would not delete it.
    process->deleteLater();
}

void FaceMonitorService::_readOutput(QProcess* process)
{
    // Output can be seen before the start is reported; it proves the start.
    if (process == _startingProcess)
        _onStarted(process);
    if (process != _process)
        return;
    const FaceMonitorLineReader::Lines lines = _stdout.feed(process->readAllStandardOutput());
    _reportDropped(lines.dropped, QStringLiteral("output"));
    _handleLines(process, lines.complete);
}

void FaceMonitorService::_handleLines(QProcess* process, const QStringList& lines)
{
    // Each line is an event of its own, and listeners hear of each.
    for (const QString& line : lines) {
        if (process != _process)  // a callback stopped the monitor
            return;
        handleLine(line);
    }
}

void FaceMonitorService::_readErrors(QProcess* process)
{
    // Error output is taken even before the start is reported, but unlike standard output it does
    // not count as the start.
    if (process != _process && process != _startingProcess)
        return;
    const FaceMonitorLineReader::Lines lines = _stderr.feed(process->readAllStandardError());
    _reportDropped(lines.dropped, QStringLiteral("error output"));
    for (const QString& line : lines.complete) {
        if (!line.trimmed().isEmpty())
            logLine(QStringLiteral("[sidecar stderr] ") + line);
    }
}

void FaceMonitorService::_onFinished(QProcess* process, qint64 pid)
{
    // The last output is read before the exit is judged, because a final ERROR line supplies the
    // text for the retry status. After a stop _process no longer matches, and only the cleanup
    // below runs.
    if (process == _process) {
        _readErrors(process);
        for (const QString& line : _stderr.finish().complete)
            logLine(QStringLiteral("[sidecar stderr] ") + line);
        _readOutput(process);
        _handleLines(process, _stdout.finish().complete);
        _notifyAfter([&] { _onSidecarExit(process); });
    }
    face_monitor_process::stopLeftovers(pid);
    process->deleteLater();
}

void FaceMonitorService::_onSidecarExit(QProcess* process)
{
    // A callback may have stopped the monitor while the last lines were handled.
    if (process != _process)
        return;
    _cancelSubscriptions(process);
    _readyTimer.stop();
    _process = nullptr;
    _clearSignals();
    // Were maxRetries 3, the first three exits would each arm the timer, showing "retrying (1/3)"
    // to "(3/3)", and the fourth would give up.
    if (_wanted && _retries < maxRetries) {
        ++_retries;
        _status = _lastError.value_or(webcamStopped) + QStringLiteral(" · retrying (") + QString::number(_retries) +
                  QLatin1Char('/') + QString::number(maxRetries) + QLatin1Char(')');
        _retryTimer.start();
        return;
    }
    if (_wanted)
        _status = _lastError.value_or(keepsStopping);
    _wanted = false;
}

void FaceMonitorService::_onReadyTimeout()
{
    if (!_process)
        return;
    // Stored and not shown yet: the exit that follows the kill puts it into the status. _process
    // stays set so that this exit is recognized.
    _lastError = noUsableVideo;
    _killProcess(_process);  // its exit counts as a failed start
}

void FaceMonitorService::_onRetryTimeout()
{
    if (_wanted && !_process && !_starting)
        _spawn();
}

void FaceMonitorService::_clearSignals()
{
    _noBodySince.reset();
    _noBodyAlarm = false;
    _putPhoneDown();
    _lowLight = false;
}

void FaceMonitorService::_killSidecar()
{
    // Emptied before the kill, so the coming exit is not taken for a failure and retried.
    QProcess* process = std::exchange(_process, nullptr);
    if (!process)
        return;
    _cancelSubscriptions(process);
    _killProcess(process);
}

void FaceMonitorService::_killProcess(QProcess* process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    face_monitor_process::forceStop(process->processId());
}

void FaceMonitorService::_cancelSubscriptions(QProcess* process)
{
    // The finished signal stays connected, because _onFinished still has to stop leftovers and
    // delete the process.
    disconnect(process, &QProcess::readyReadStandardOutput, this, nullptr);
    disconnect(process, &QProcess::readyReadStandardError, this, nullptr);
}

void FaceMonitorService::_reportDropped(int dropped, const QString& stream)
{
    for (int i = 0; i < dropped; ++i) {
        logLine(QStringLiteral("FaceMonitor: dropped a line of the sidecar's %1 longer than %2 KiB")
                    .arg(stream)
                    .arg(FaceMonitorLineReader::defaultMaxLineBytes / 1024));
    }
}

void FaceMonitorService::_putPhoneDown()
{
    if (!_phoneUp)
        return;
    // Cleared before the callback, so if that stops the monitor, the nested call returns early and
    // onPhoneDown is not called twice.
    _phoneUp = false;
    if (onPhoneDown)
        onPhoneDown();
}
