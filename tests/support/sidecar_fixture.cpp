#include "support/sidecar_fixture.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

SidecarFixture::SidecarFixture(const QString& fixture, Form form)
{
    install(fixture, form);
}

void SidecarFixture::install(const QString& fixture, Form form)
{
    const QString relative = form == Form::executable ? QStringLiteral("detector/detector")
                                                      : QStringLiteral("python_sidecar/detector.py");
    _path = _root.file(relative);
    _folder = QFileInfo(_path).absolutePath();
    QDir().mkpath(_folder);
    const QString source = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/helpers/stand_in_detector/") + fixture;
    QFile::remove(_path);
    EXPECT_TRUE(QFile::copy(source, _path)) << fixture.toStdString();
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

FaceMonitorService::Options SidecarFixture::options(int readyLimitMs, int retryDelayMs) const
{
    FaceMonitorService::Options options;
    options.search = search();
    options.ignoreTestRunMarker = true;
    options.readyLimit = std::chrono::milliseconds(readyLimitMs);
    options.retryDelay = std::chrono::milliseconds(retryDelayMs);
    return options;
}

std::optional<qint64> SidecarFixture::pid(const QString& file) const
{
    QFile pidFile(QDir(_folder).filePath(file));
    if (!pidFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only a whole line: the fixture may be half-way through writing it.
    const QByteArray text = pidFile.readAll();
    if (!text.endsWith('\n'))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

std::optional<qint64> SidecarFixture::waitForPid(const QString& file, int timeoutMs) const
{
    std::optional<qint64> found;
    waitUntil([&] { return (found = pid(file)).has_value(); }, timeoutMs);
    return found;
}

bool waitUntilEnded(const QList<qint64>& pids, int timeoutMs)
{
    return waitUntil(
        [&] { return std::all_of(pids.begin(), pids.end(), [](qint64 pid) { return processEnded(pid); }); },
        timeoutMs);
}

StatusHistory::StatusHistory(const FaceMonitorService& monitor)
    : _connection(QObject::connect(&monitor, &FaceMonitorService::statusChanged, &monitor,
                                   [this](const QString& status) { _statuses.append(status); }))
{
}

StatusHistory::~StatusHistory()
{
    QObject::disconnect(_connection);
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : _name(name), _had(qEnvironmentVariableIsSet(name)), _before(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (_had)
        qputenv(_name, _before);
    else
        qunsetenv(_name);
}
