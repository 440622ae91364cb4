// The monitor with real sidecar processes: finding, starting, restarting and
// stopping them.
#include "services/monitor/face_monitor_service.h"

#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/sidecar_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Form = SidecarFixture::Form;

const QString monitoring = QStringLiteral("Monitoring…");
const QString starting = QStringLiteral("Starting webcam…");

// Every pid the monitor logged as started, in order.
QList<qint64> startedPids(const LogCapture& log)
{
    static const QRegularExpression started(QStringLiteral("^FaceMonitor: sidecar started \\(pid (\\d+)\\)$"));
    QList<qint64> pids;
    for (const QString& line : log.lines()) {
        if (const auto match = started.match(line); match.hasMatch())
            pids.append(match.captured(1).toLongLong());
    }
    return pids;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The interpreter behind whatever "python3" is here (a shim may stand in front of it).
QString realPython3()
{
    QProcess probe;
    probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
    if (!probe.waitForFinished(10000))
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(FaceMonitorSidecar, InitializeFindsTheSidecarAndPrefersTheExecutable)
{
    {
        SidecarFixture none;
        LogCapture log;
        FaceMonitorService monitor(SystemClock::instance(), none.options());
        EXPECT_FALSE(monitor.initialize());
        EXPECT_EQ(monitor.status(), QStringLiteral("Webcam monitor not installed"));
        EXPECT_TRUE(log.contains(QStringLiteral("FaceMonitor: no bundled detector and no detector.py")));
        monitor.start();
        EXPECT_TRUE(monitor.findChildren<QProcess*>().isEmpty());
    }
    {
        SidecarFixture script(QStringLiteral("detector.py"), Form::script);
        LogCapture log;
        FaceMonitorService monitor(SystemClock::instance(), script.options());
        EXPECT_TRUE(monitor.initialize());
        EXPECT_EQ(monitor.status(), QStringLiteral("Ready"));
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("FaceMonitor: sidecar at ") + script.path()});

        script.install(QStringLiteral("ready_then_wait.sh"), Form::executable);
        FaceMonitorService both(SystemClock::instance(), script.options());
        EXPECT_TRUE(both.initialize());
        EXPECT_TRUE(log.contains(QStringLiteral("FaceMonitor: sidecar at ") + script.path()));
        EXPECT_TRUE(script.path().endsWith(QStringLiteral("detector/detector")));
        // Once located, it stays located.
        log.clear();
        EXPECT_TRUE(both.initialize());
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST(FaceMonitorSidecar, UnderTheTestRunMarkerNothingStarts)
{
    ScopedEnv marker("QUORVEL_TEST", "true");
    SidecarFixture fixture(QStringLiteral("ready_then_wait.sh"));
    FaceMonitorService::Options options = fixture.options();
    options.ignoreTestRunMarker = false;
    FaceMonitorService monitor(SystemClock::instance(), options);
    EXPECT_FALSE(monitor.initialize());
    monitor.start();
    EXPECT_EQ(monitor.status(), QStringLiteral("Offline"));
    EXPECT_TRUE(monitor.findChildren<QProcess*>().isEmpty());
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(fixture.pid(QStringLiteral("sidecar.pid")));
}

TEST(FaceMonitorSidecar, RunsTheExecutableInItsFolderWithTheInheritedEnvironment)
{
    ScopedEnv mark("QUORVEL_FIXTURE_MARK", "from-the-test");
    SidecarFixture fixture(QStringLiteral("ready_then_wait.sh"));
    LogCapture log;
    FaceMonitorService monitor(SystemClock::instance(), fixture.options());
    StatusHistory history(monitor);
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    EXPECT_EQ(monitor.status(), starting);
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == monitoring; }));
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("[sidecar stderr] inherited from-the-test")); }));

    EXPECT_TRUE(history.statuses().contains(QStringLiteral("running in ") + fixture.folder()))
        << history.statuses().join(QLatin1Char('|')).toStdString();
    const QList<qint64> pids = startedPids(log);
    ASSERT_EQ(pids.size(), 1);
    EXPECT_EQ(fixture.pid(QStringLiteral("sidecar.pid")), pids.first());

    monitor.stop();
    EXPECT_EQ(monitor.status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(waitUntilEnded(pids));
    // The killed sidecar's exit is not taken for a crash.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(monitor.status(), QStringLiteral("Stopped"));
    EXPECT_EQ(startedPids(log).size(), 1);
}

TEST(FaceMonitorSidecar, RunsTheScriptUnbufferedWithPython3WhenPythonIsMissing)
{
    const QString python3 = realPython3();
    ASSERT_FALSE(python3.isEmpty());
    TempFolder bin;
    ASSERT_TRUE(QFile::link(python3, bin.file(QStringLiteral("python3"))));
    ScopedEnv path("PATH", bin.path().toUtf8());

    SidecarFixture fixture(QStringLiteral("detector.py"), Form::script);
    FaceMonitorService monitor(SystemClock::instance(), fixture.options());
    StatusHistory history(monitor);
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == monitoring; }, 10000));
    EXPECT_TRUE(history.statuses().contains(QStringLiteral("script detector.py")));
    const auto pid = fixture.waitForPid(QStringLiteral("sidecar.pid"));
    ASSERT_TRUE(pid);
    monitor.stop();
    EXPECT_TRUE(waitUntilEnded({*pid}));
}

TEST(FaceMonitorSidecar, FailedStartsSayWhyAndAreNotRetried)
{
    struct Case {
        const char* name;
        Form form;
        bool executableBit;
        QString status;
    };
    const QList<Case> cases{
        {"ScriptWithoutInterpreter", Form::script, false, QStringLiteral("Webcam monitor needs Python — see README")},
        {"ExecutableThatCannotRun", Form::executable, false, QStringLiteral("Could not start the webcam monitor: ")},
    };
    TempFolder emptyBin;
    ScopedEnv path("PATH", emptyBin.path().toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidecarFixture fixture(c.form == Form::script ? QStringLiteral("detector.py") : QStringLiteral("exits_at_once.sh"),
                               c.form);
        QFile::setPermissions(fixture.path(), QFile::ReadOwner | QFile::WriteOwner);
        LogCapture log;
        FaceMonitorService monitor(SystemClock::instance(), fixture.options());
        StatusHistory history(monitor);
        ASSERT_TRUE(monitor.initialize());
        monitor.start();
        ASSERT_TRUE(waitUntil([&] { return monitor.status().startsWith(c.status); }));
        EXPECT_TRUE(log.contains(QStringLiteral("FaceMonitor: failed to start: ")));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(history.count(starting), 1);
        EXPECT_TRUE(monitor.status().startsWith(c.status));
    }
}

TEST(FaceMonitorSidecar, FourExitsGiveThreeRestartsThenGiveUp)
{
    struct Case {
        const char* fixture;
        QString reason;  // shown while retrying
        QString final;
    };
    const QList<Case> cases{
        {"exits_at_once.sh", QStringLiteral("Webcam stopped"), QStringLiteral("Webcam keeps stopping")},
        {"errors_then_exits.sh", QStringLiteral("Camera is busy"), QStringLiteral("Camera is busy")},
        // READY clears the last error but not the count.
        {"ready_then_exits.sh", QStringLiteral("Webcam stopped"), QStringLiteral("Webcam keeps stopping")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        SidecarFixture fixture(QString::fromLatin1(c.fixture));
        LogCapture log;
        FaceMonitorService monitor(SystemClock::instance(), fixture.options());
        StatusHistory history(monitor);
        ASSERT_TRUE(monitor.initialize());
        monitor.start();
        ASSERT_TRUE(waitUntil([&] { return monitor.status() == c.final && history.count(starting) == 4; }, 10000))
            << history.statuses().join(QLatin1Char('|')).toStdString();
        QStringList retrying;
        for (const QString& status : history.statuses()) {
            if (status.contains(QStringLiteral("retrying")))
                retrying.append(status);
        }
        EXPECT_EQ(retrying, QStringList({c.reason + QStringLiteral(" · retrying (1/3)"),
                                         c.reason + QStringLiteral(" · retrying (2/3)"),
                                         c.reason + QStringLiteral(" · retrying (3/3)")}));
        EXPECT_EQ(history.statuses().last(), c.final);
        EXPECT_EQ(startedPids(log).size(), 4);

        // Given up: nothing more starts until the next start, which counts afresh.
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(history.count(starting), 4);
        monitor.start();
        ASSERT_TRUE(waitUntil([&] { return history.count(starting) == 8 && monitor.status() == c.final; }, 10000));
        EXPECT_EQ(history.count(c.reason + QStringLiteral(" · retrying (3/3)")), 2);
    }
}

TEST(FaceMonitorSidecar, StopDuringTheRestartWaitCancelsTheRestart)
{
    SidecarFixture fixture(QStringLiteral("exits_at_once.sh"));
    LogCapture log;
    FaceMonitorService monitor(SystemClock::instance(), fixture.options(5000, 300));
    StatusHistory history(monitor);
    // Stops the moment the wait begins, however slow the machine is.
    QObject::connect(&monitor, &FaceMonitorService::statusChanged, &monitor, [&](const QString& status) {
        if (status == QStringLiteral("Webcam stopped · retrying (1/3)"))
            monitor.stop();
    });
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == QStringLiteral("Stopped"); }));
    waitUntil([] { return false; }, 700);
    EXPECT_EQ(monitor.status(), QStringLiteral("Stopped"));
    EXPECT_EQ(history.count(starting), 1);
    EXPECT_EQ(startedPids(log).size(), 1);
}

TEST(FaceMonitorSidecar, StopWhileStartingKillsTheNewProcess)
{
    SidecarFixture fixture(QStringLiteral("ready_then_wait.sh"));
    LogCapture log;
    FaceMonitorService monitor(SystemClock::instance(), fixture.options());
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    monitor.stop();
    EXPECT_EQ(monitor.status(), QStringLiteral("Stopped"));

    static const QRegularExpression ended(QStringLiteral("^FaceMonitor: stopped while starting; ending pid (\\d+)$"));
    qint64 pid = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& line : log.lines()) {
            if (const auto match = ended.match(line); match.hasMatch())
                pid = match.captured(1).toLongLong();
        }
        return pid > 0;
    }));
    EXPECT_TRUE(waitUntilEnded({pid}));
    EXPECT_TRUE(startedPids(log).isEmpty());
    EXPECT_EQ(monitor.status(), QStringLiteral("Stopped"));
    EXPECT_FALSE(monitor.noBodySince());
}

TEST(FaceMonitorSidecar, NoReadyInTimeCountsAsAFailedStart)
{
    SidecarFixture fixture(QStringLiteral("never_ready.sh"));
    LogCapture log;
    FaceMonitorService monitor(SystemClock::instance(), fixture.options(200, 50));
    StatusHistory history(monitor);
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == QStringLiteral("Webcam opened no usable video"); }, 10000))
        << history.statuses().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(history.count(QStringLiteral("Webcam opened no usable video · retrying (3/3)")), 1);
    const QList<qint64> pids = startedPids(log);
    EXPECT_EQ(pids.size(), 4);
    EXPECT_TRUE(waitUntilEnded(pids));
}

TEST(FaceMonitorSidecar, ForcedStopEndsTheWholeTreeEvenWhenItIgnoresSigterm)
{
    SidecarFixture fixture(QStringLiteral("stubborn_tree.sh"));
    FaceMonitorService monitor(SystemClock::instance(), fixture.options());
    ASSERT_TRUE(monitor.initialize());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (const char* file : {"sidecar.pid", "child.pid", "grandchild.pid"})
            QFile::remove(QDir(fixture.folder()).filePath(QLatin1String(file)));
        monitor.start();
        ASSERT_TRUE(waitUntil([&] { return monitor.status() == monitoring; }));
        QList<qint64> tree;
        for (const char* file : {"sidecar.pid", "child.pid", "grandchild.pid"}) {
            const auto pid = fixture.waitForPid(QLatin1String(file));
            ASSERT_TRUE(pid) << file;
            ASSERT_FALSE(processEnded(*pid)) << file;
            tree.append(*pid);
        }
        monitor.stop();
        ASSERT_TRUE(waitUntilEnded(tree)) << "pids " << tree[0] << " " << tree[1] << " " << tree[2];
    }
}

TEST(FaceMonitorSidecar, DestroyingTheMonitorEndsTheTree)
{
    SidecarFixture fixture(QStringLiteral("stubborn_tree.sh"));
    auto monitor = std::make_unique<FaceMonitorService>(SystemClock::instance(), fixture.options());
    ASSERT_TRUE(monitor->initialize());
    monitor->start();
    ASSERT_TRUE(waitUntil([&] { return monitor->status() == monitoring; }));
    QList<qint64> tree;
    for (const char* file : {"sidecar.pid", "child.pid", "grandchild.pid"}) {
        const auto pid = fixture.waitForPid(QLatin1String(file));
        ASSERT_TRUE(pid) << file;
        tree.append(*pid);
    }
    monitor.reset();
    EXPECT_TRUE(waitUntilEnded(tree));
}

TEST(FaceMonitorSidecar, WhatADeadSidecarLeftRunningIsEnded)
{
    SidecarFixture fixture(QStringLiteral("leaves_child_behind.sh"));
    FaceMonitorService monitor(SystemClock::instance(), fixture.options(5000, 60000));
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == QStringLiteral("Webcam stopped · retrying (1/3)"); }));
    const auto leftover = fixture.waitForPid(QStringLiteral("leftover.pid"));
    ASSERT_TRUE(leftover);
    EXPECT_TRUE(waitUntilEnded({*leftover}));
    monitor.stop();
}

TEST(FaceMonitorSidecar, AwkwardOutputIsReadLineByLine)
{
    SidecarFixture fixture(QStringLiteral("awkward_lines.sh"));
    LogCapture log;
    FaceMonitorService monitor(SystemClock::instance(), fixture.options(5000, 60000));
    StatusHistory history(monitor);
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == QStringLiteral("Webcam stopped · retrying (1/3)"); }));
    EXPECT_EQ(history.statuses(),
              QStringList({QStringLiteral("Ready"), starting, QStringLiteral("split"), QStringLiteral("café"),
                           monitoring, QStringLiteral("last words"),
                           QStringLiteral("Webcam stopped · retrying (1/3)")}))
        << log.lines().join(QLatin1Char('\n')).left(2000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[sidecar] \uFFFD\uFFFD not text")));
    qsizetype dropped = 0;
    for (const QString& line : log.lines())
        dropped += line.startsWith(QStringLiteral("FaceMonitor: dropped a line")) ? 1 : 0;
    EXPECT_EQ(dropped, 1);
    monitor.stop();
}

TEST(FaceMonitorSidecar, AFloodingSidecarNeitherStallsTheLoopNorGrowsMemory)
{
    for (const char* flood : {"floods_lines.sh", "floods_one_line.sh"}) {
        SCOPED_TRACE(flood);
        SidecarFixture fixture(QString::fromLatin1(flood));
        LogCapture log;
        FaceMonitorService monitor(SystemClock::instance(), fixture.options());
        ASSERT_TRUE(monitor.initialize());
        monitor.start();
        ASSERT_TRUE(waitUntil([&] { return monitor.status() == monitoring; }));
        const qint64 before = residentKiB();

        // Timers keep firing while the flood goes on.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        EXPECT_TRUE(waitUntil([&] { return ticks >= 20; }, 10000));
        waitUntil([] { return false; }, 1000);

        EXPECT_LT(residentKiB() - before, 64 * 1024);
        EXPECT_EQ(monitor.status(), monitoring);
        qsizetype dropped = 0;
        for (const QString& line : log.lines())
            dropped += line.startsWith(QStringLiteral("FaceMonitor: dropped a line")) ? 1 : 0;
        EXPECT_EQ(dropped, QLatin1String(flood) == QLatin1String("floods_one_line.sh") ? 1 : 0);
        monitor.stop();
    }
}
