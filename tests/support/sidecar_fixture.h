#pragma once

#include "core/app_paths.h"
#include "services/monitor/face_monitor_service.h"

#include "support/process_state.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// A folder laid out as the program ships it, with one of the fixtures in
// tests/helpers/stand_in_detector standing in for the detector.
class SidecarFixture {
public:
    enum class Form { executable, script };

    // An empty layout: no detector at all.
    SidecarFixture() = default;
    explicit SidecarFixture(const QString& fixture, Form form = Form::executable);

    // Adds the fixture where the program looks for it.
    void install(const QString& fixture, Form form);

    ProjectFileSearch search() const { return {_root.path(), _root.path()}; }
    // Options that find this layout and opt out of the test-run marker.
    FaceMonitorService::Options options(int readyLimitMs = 5000, int retryDelayMs = 50) const;
    // The detector's working folder, where the fixtures write their pid files.
    QString folder() const { return _folder; }
    QString path() const { return _path; }
    // The pid a fixture wrote into a file of its folder, once it is all there.
    std::optional<qint64> pid(const QString& file) const;
    // Waits until the fixture has written the pid file.
    std::optional<qint64> waitForPid(const QString& file, int timeoutMs = 5000) const;

private:
    TempFolder _root;
    QString _folder;
    QString _path;
};

// Waits until every one of the processes has ended.
bool waitUntilEnded(const QList<qint64>& pids, int timeoutMs = 5000);

// Records every status the monitor shows.
class StatusHistory {
public:
    explicit StatusHistory(const FaceMonitorService& monitor);
    ~StatusHistory();
    StatusHistory(const StatusHistory&) = delete;
    StatusHistory& operator=(const StatusHistory&) = delete;
    const QStringList& statuses() const { return _statuses; }
    qsizetype count(const QString& status) const { return _statuses.count(status); }

private:
    QStringList _statuses;
    QMetaObject::Connection _connection;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    bool _had;
    QByteArray _before;
};
