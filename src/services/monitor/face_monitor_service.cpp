#include "services/monitor/face_monitor_service.h"

#include "core/log.h"
#include "core/test_run.h"
#include "services/monitor/face_monitor_camera.h"
#include "services/monitor/face_monitor_process.h"
#include "services/monitor/face_monitor_status.h"

using namespace face_monitor_status;

FaceMonitorService::FaceMonitorService(const Clock& clock, Options options, QObject* parent)
    : QObject(parent), _clock(clock), _search(std::move(options.search)),
      _ignoreTestRunMarker(options.ignoreTestRunMarker), _videoDevices(std::move(options.videoDevices)),
      _status(offline)
{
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
    _watched = false;
    if (_initialized)
        return true;
    if (!_ignoreTestRunMarker && isTestRun())
        return false;
    bool available = false;
    _notifyAfter([&] {
        _exePath = findSidecarExe(_search);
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
        _watched = false;
        if (face_monitor_camera::cameraPresent(_videoDevices) == false) {
            logLine(QStringLiteral("FaceMonitor: no camera found"));
            _status = noCamera;
            return;
        }
        _wanted = true;
        _retries = 0;
        _lastError.reset();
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
        _killSidecar();
        _clearSignals();
        _notWatchedBecause = _watched ? QString() : _status;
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

void FaceMonitorService::_clearSignals()
{
    _noBodySince.reset();
    _noBodyAlarm = false;
    _putPhoneDown();
    _lowLight = false;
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
