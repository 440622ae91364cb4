// The webcam monitor's sidecar process: starting it, reading its two output
// streams, waiting for it to be ready, and restarting it when it dies.
#include "services/monitor/face_monitor_service.h"

#include "core/log.h"
#include "services/monitor/face_monitor_process.h"
#include "services/monitor/face_monitor_status.h"

#include <QFileInfo>

#include <utility>

using namespace face_monitor_status;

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
        process->setArguments({QStringLiteral("-u"), path});
    } else {
        process->setProgram(path);
    }
    face_monitor_process::prepare(*process);
    _stdout = FaceMonitorLineReader();
    _stderr = FaceMonitorLineReader();

    connect(process, &QProcess::started, this, [this, process] { _notifyAfter([&] { _onStarted(process); }); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            _notifyAfter([&] { _onFailedToStart(process); });
    });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { _readOutput(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { _readErrors(process); });

    _startingProcess = process;
    process->start();
    // The id exists from the fork on; it is needed after the exit, when QProcess has forgotten it.
    const qint64 pid = process->processId();
    connect(process, &QProcess::finished, this, [this, process, pid] { _onFinished(process, pid); });
}

void FaceMonitorService::_onStarted(QProcess* process)
{
    if (process != _startingProcess)
        return;
    _startingProcess = nullptr;
    _starting = false;
    if (!_wanted) {
        logLine(QStringLiteral("FaceMonitor: stopped while starting; ending pid ") +
                QString::number(process->processId()));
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
    _wanted = false;
    _starting = false;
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
    if (process != _process)
        return;
    _cancelSubscriptions(process);
    _readyTimer.stop();
    _process = nullptr;
    _clearSignals();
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
    _lastError = noUsableVideo;
    _killProcess(_process);  // its exit counts as a failed start
}

void FaceMonitorService::_onRetryTimeout()
{
    if (_wanted && !_process && !_starting)
        _spawn();
}

void FaceMonitorService::_killSidecar()
{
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

