// The webcam monitor running the real detector on a recorded desk: found where
// the program finds it, started, understood, and stopped with nothing left behind.
#include "services/monitor/face_monitor_service.h"

#include "detector_fixture.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/sidecar_fixture.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Takes the pid from the first log line that matches in full, or gives nothing if the monitor has
// logged no start.
std::optional<qint64> startedPid(const LogCapture& log)
{
    static const QRegularExpression started(QStringLiteral("^FaceMonitor: sidecar started \\(pid (\\d+)\\)$"));
    for (const QString& line : log.lines()) {
        if (const auto match = started.match(line); match.hasMatch())
            return match.captured(1).toLongLong();
    }
    return std::nullopt;
}

// Processes of the session the detector led (it and anything it started).
QList<qint64> sessionMembers(qint64 session)
{
    QList<qint64> members;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Entries of /proc that are not numbers are no processes, and one that has ended no longer
        // counts as left behind.
        if (!number || processEnded(pid))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can vanish between the listing and this open; it is then skipped, not reported
        // as a failure.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // Fields after the command: state, ppid, pgrp, session.
        const QByteArray text = stat.readAll();
        // The command stands in parentheses and may itself hold spaces or ')', so the split starts
        // after the last one. "42 (a b) S 1 42 42" leaves "S", "1", "42", "42", with the session
        // at index 3.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && fields[3].toLongLong() == session)
            members.append(pid);
    }
    return members;
}

}  // namespace

TEST(DetectorWithMonitor, StatusFollowsTheDeskAndStoppingLeavesNoDetector)
{
    TempFolder folder;
    // The empty scene lasts only two seconds in the file, less than the four-second grace; the
    // status can turn because the last frame stays.
    const QString video =
        writeVideo(folder.file(QStringLiteral("desk.avi")), {{frames::face(), 4}, {frames::emptyScene(), 2}});
    // Set before the monitor starts anything, so that the detector can inherit both. Without the
    // marker it would ignore the recorded frames and look for a camera.
    ScopedEnv marker("QUORVEL_TEST", "true");
    ScopedEnv frames("QUORVEL_DETECTOR_FRAMES", video.toUtf8());

    FaceMonitorService::Options options;
    // Searched from where the program runs in the build folder.
    options.search = {QStringLiteral(QUORVEL_BINARY_DIR "/src"), folder.path()};
    options.ignoreTestRunMarker = true;
    FaceMonitorService monitor(SystemClock::instance(), options);
    // The history and the log capture exist before initialize(), because the first status,
    // "Ready", and the line naming the detector's path are both checked below.
    StatusHistory history(monitor);
    LogCapture log;

    ASSERT_TRUE(monitor.initialize());
    EXPECT_TRUE(log.contains(QStringLiteral("FaceMonitor: sidecar at ") + QDir::cleanPath(builtDetector())));
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == QStringLiteral("No one at the desk"); }, 25000))
        << history.statuses().join(QStringLiteral(" | ")).toStdString() << "\n"
        << log.lines().join('\n').toStdString();
    // The parentheses around the list keep the macro from taking its commas as separators between
    // arguments.
    EXPECT_EQ(history.statuses(), (QStringList{QStringLiteral("Ready"), QStringLiteral("Starting webcam…"),
                                               QStringLiteral("Monitoring…"), QStringLiteral("No one at the desk")}));
    EXPECT_TRUE(monitor.noBodySince().has_value());

    const auto pid = startedPid(log);
    ASSERT_TRUE(pid.has_value());
    // Shows that the search does find the running detector; without this, the empty list after the
    // stop would prove nothing. The pid serves as the session number because a session is numbered
    // after the process that leads it.
    ASSERT_FALSE(sessionMembers(*pid).isEmpty());
    monitor.stop();
    EXPECT_EQ(monitor.status(), QStringLiteral("Stopped"));
    // Waits for the end first, so that a detector still shutting down is not mistaken for one left
    // behind.
    EXPECT_TRUE(waitUntilEnded({*pid}));
    EXPECT_TRUE(sessionMembers(*pid).isEmpty());
}
