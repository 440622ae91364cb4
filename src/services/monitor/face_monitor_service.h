#pragma once

#include "core/app_paths.h"
#include "core/clock.h"
#include "services/monitor/face_monitor_line_reader.h"
#include "services/session/session_camera.h"

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// How the webcam monitor finds and paces its sidecar.
struct FaceMonitorOptions {
    // Where the sidecar search starts (the program's folder, the working folder).
    ProjectFileSearch search = ProjectFileSearch::current();
    // Test runs never start a camera; tests of the sidecar itself opt back in.
    bool ignoreTestRunMarker = false;
    // A sidecar that has not said READY by then counts as a failed start.
    std::chrono::milliseconds readyLimit = std::chrono::seconds(20);
    std::chrono::milliseconds retryDelay = std::chrono::seconds(3);
    // Where the system lists its cameras: without one nothing is started.
    // Empty leaves it to the detector (its stand-ins read no camera).
    QString videoDevices = {};
};

// The webcam is watched by a separate detector process, the sidecar. This
// service finds it, runs it while a session wants it, restarts it a few times
// when it dies, turns its one-JSON-object-per-line output into a handful of
// facts, and stops it together with every process it started.
class FaceMonitorService final : public QObject, public SessionCamera {
    Q_OBJECT

public:
    using Options = FaceMonitorOptions;
    static constexpr int maxRetries = 3;

    explicit FaceMonitorService(const Clock& clock = SystemClock::instance(), Options options = {},
                                QObject* parent = nullptr);
    ~FaceMonitorService() override;

    // SessionCamera
    bool initialize() override;
    void start() override;
    void stop() override;
    void replayPhone() override;
    std::optional<QDateTime> noBodySince() const override { return _noBodySince; }
    bool lowLight() const override { return _lowLight; }
    void setNoBodyAlarm(bool on) override;

    // One line of the sidecar's standard output.
    void handleLine(const QString& line);

    const QString& status() const { return _status; }
    bool phoneUp() const { return _phoneUp; }
    bool noBodyAlarm() const { return _noBodyAlarm; }
    // The detector watched during the last session that started it.
    bool watched() const { return _watched; }
    // Why it did not, once stopped without having watched ("No camera
    // found", "Webcam monitor not installed" …); empty when it watched.
    const QString& notWatchedBecause() const { return _notWatchedBecause; }

    // Installed by whoever reacts to the detector; each may be left unset.
    std::function<void(const QString& message)> onPhoneUp;
    std::function<void()> onPhoneDown;
    std::function<void(bool dark)> onLowLight;

signals:
    void changed();
    void statusChanged(const QString& status);
    void noBodySinceChanged();

private:
    struct Facts {
        QString status;
        std::optional<QDateTime> noBodySince;
        bool phoneUp;
        bool lowLight;
        bool noBodyAlarm;
        bool operator==(const Facts&) const = default;
    };
    Facts _facts() const { return {_status, _noBodySince, _phoneUp, _lowLight, _noBodyAlarm}; }
    // Runs one piece of work, then tells listeners what it changed.
    void _notifyAfter(const std::function<void()>& work);

    // The sidecar's events (face_monitor_events.cpp).
    void _handleLine(const QString& line);
    void _onError(const std::optional<QString>& msg);
    // The sidecar's process (face_monitor_sidecar.cpp).
    void _spawn();
    void _onStarted(QProcess* process);
    void _onFailedToStart(QProcess* process);
    void _readOutput(QProcess* process);
    void _handleLines(QProcess* process, const QStringList& lines);
    void _readErrors(QProcess* process);
    void _onFinished(QProcess* process, qint64 pid);
    void _onSidecarExit(QProcess* process);
    void _onReadyTimeout();
    void _onRetryTimeout();
    void _killSidecar();
    void _killProcess(QProcess* process);
    void _cancelSubscriptions(QProcess* process);
    void _reportDropped(int dropped, const QString& stream);
    // What the sidecar said no longer holds.
    void _clearSignals();
    void _putPhoneDown();

    const Clock& _clock;
    const ProjectFileSearch _search;
    const bool _ignoreTestRunMarker;
    const QString _videoDevices;
    bool _notifying = false;

    bool _initialized = false;
    bool _wanted = false;
    bool _starting = false;
    int _retries = 0;
    std::optional<QString> _lastError;
    QTimer _readyTimer;
    QTimer _retryTimer;
    std::optional<QString> _exePath;
    std::optional<QString> _scriptPath;
    QProcess* _process = nullptr;          // the running sidecar
    QProcess* _startingProcess = nullptr;  // launched, not yet known to be running
    FaceMonitorLineReader _stdout;
    FaceMonitorLineReader _stderr;

    bool _phoneUp = false;
    bool _lowLight = false;
    bool _noBodyAlarm = false;
    bool _watched = false;
    QString _notWatchedBecause;
    QString _status;
    std::optional<QDateTime> _noBodySince;
};
