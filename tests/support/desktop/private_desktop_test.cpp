// The desktop tests' runner: each run has a display, window manager, bus and
// sound server of its own, never the caller's, and nothing it or its test
// started outlives it, even when the runner itself is killed.
#include "support/event_loop.h"
#include "support/process_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// The caller's own desktop: a live display (without a window manager), a
// bus and a sound server address, none of which may reach a test.
class CallersDesktop
{
public:
    CallersDesktop()
    {
        _display.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        waitUntil([&] { return _display.canReadLine() || _display.state() == QProcess::NotRunning; }, 60000);
        _name = QStringLiteral(":") + QString::fromLatin1(_display.readLine()).trimmed();
    }
    ~CallersDesktop()
    {
        _display.terminate();
        _display.waitForFinished(10000);
    }
    CallersDesktop(const CallersDesktop&) = delete;
    CallersDesktop& operator=(const CallersDesktop&) = delete;

    QString display() const { return _name; }
    QStringList environment() const
    {
        return {QStringLiteral("DISPLAY=") + _name, QStringLiteral("WAYLAND_DISPLAY=wayland-0"),
                QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/callers-bus"),
                QStringLiteral("PULSE_SERVER=unix:/nonexistent/callers-speakers")};
    }

private:
    QProcess _display;
    QString _name;
};

QString suiteFor(const char* testName)
{
    return QStringLiteral("private-desktop-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(testName);
}

std::unique_ptr<QProcess> startRunner(const QString& suite, const QStringList& options, const QString& script,
                                      const QStringList& callersEnvironment = {})
{
    auto runner = std::make_unique<QProcess>();
    runner->setEnvironment(QProcess::systemEnvironment() + callersEnvironment);
    runner->setProcessChannelMode(QProcess::MergedChannels);
    runner->start(QStringLiteral(PRIVATE_DESKTOP),
                  QStringList{QStringLiteral("--suite"), suite} + options +
                      QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
    return runner;
}

bool finish(QProcess& runner)
{
    return waitUntil([&] { return runner.state() == QProcess::NotRunning; }, 90000);
}

QString valueIn(const QString& output, const QString& name)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^%1=(.*)$").arg(name), QRegularExpression::MultilineOption).match(output);
    return match.captured(1);
}

// Exit code 0 when no process of the suite is left; it ends any it finds.
int leftoversOf(const QString& suite, QString* report = nullptr)
{
    QProcess check;
    check.start(QStringLiteral(DESKTOP_LEFTOVERS), {suite});
    check.waitForFinished(30000);
    if (report)
        *report = QString::fromUtf8(check.readAllStandardOutput());
    return check.exitCode();
}

} // namespace

TEST(PrivateDesktop, TwoRunsAtOnceEachHaveTheirOwnDisplayWindowManagerAndBus)
{
    const QString suite = suiteFor("own");
    // The bus starts the notification daemon itself on the first notification.
    const QString script = QStringLiteral(
        "set -e; echo DISPLAY=$DISPLAY; echo BUS=$DBUS_SESSION_BUS_ADDRESS; echo WAYLAND=$WAYLAND_DISPLAY;"
        "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && echo WM=yes;"
        "dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications"
        " org.freedesktop.Notifications.GetServerInformation >/dev/null && echo NOTIFY=yes");
    const CallersDesktop callers;
    ASSERT_TRUE(callers.display().size() > 1);
    auto first = startRunner(suite, {}, script, callers.environment());
    auto second = startRunner(suite, {}, script, callers.environment());
    ASSERT_TRUE(finish(*first) && finish(*second));
    const QString one = QString::fromUtf8(first->readAll());
    const QString two = QString::fromUtf8(second->readAll());
    for (const QString& output : {one, two}) {
        SCOPED_TRACE(output.toStdString());
        EXPECT_TRUE(valueIn(output, QStringLiteral("DISPLAY")).startsWith(':'));
        EXPECT_NE(valueIn(output, QStringLiteral("DISPLAY")), callers.display());
        EXPECT_TRUE(valueIn(output, QStringLiteral("BUS")).startsWith(QStringLiteral("unix:path=")));
        EXPECT_FALSE(valueIn(output, QStringLiteral("BUS")).contains(QStringLiteral("callers-bus")));
        EXPECT_TRUE(valueIn(output, QStringLiteral("WAYLAND")).isEmpty());
        EXPECT_EQ(valueIn(output, QStringLiteral("WM")), QStringLiteral("yes"));
        EXPECT_EQ(valueIn(output, QStringLiteral("NOTIFY")), QStringLiteral("yes"));
    }
    EXPECT_NE(valueIn(one, QStringLiteral("DISPLAY")), valueIn(two, QStringLiteral("DISPLAY")));
    EXPECT_NE(valueIn(one, QStringLiteral("BUS")), valueIn(two, QStringLiteral("BUS")));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second->exitCode(), 0);
    QString report;
    EXPECT_EQ(leftoversOf(suite, &report), 0) << report.toStdString();
}

struct SoundCase
{
    const char* name;
    QStringList options;
    bool playable;
};

class PrivateDesktopSound : public ::testing::TestWithParam<SoundCase>
{};

// A test that asked for no sound server has no device: never the caller's speakers.
TEST_P(PrivateDesktopSound, OnlyARunThatAsksHasASoundServerAndItIsItsOwn)
{
    auto runner = startRunner(suiteFor("sound"), GetParam().options, QStringLiteral("pactl info"),
                              {QStringLiteral("PULSE_SERVER=unix:/nonexistent/callers-speakers")});
    ASSERT_TRUE(finish(*runner));
    const QString output = QString::fromUtf8(runner->readAll());
    EXPECT_EQ(runner->exitCode() == 0, GetParam().playable) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("callers-speakers"))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateDesktopSound,
                         ::testing::Values(SoundCase{"asked", {QStringLiteral("--sound")}, true},
                                           SoundCase{"not_asked", {}, false}),
                         [](const auto& param) { return std::string(param.param.name); });

struct ExitCase
{
    const char* name;
    const char* script;
    int code;
};

class PrivateDesktopExit : public ::testing::TestWithParam<ExitCase>
{};

// ctest reads the verdict from the runner's exit code.
TEST_P(PrivateDesktopExit, TheRunnerEndsAsTheTestEnded)
{
    auto runner = startRunner(suiteFor("exit"), {}, QString::fromLatin1(GetParam().script));
    ASSERT_TRUE(finish(*runner));
    EXPECT_EQ(runner->exitCode(), GetParam().code) << runner->readAll().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateDesktopExit,
                         ::testing::Values(ExitCase{"passed", "exit 0", 0}, ExitCase{"failed", "exit 3", 3},
                                           ExitCase{"crashed", "kill -SEGV $$", 128 + 11}),
                         [](const auto& param) { return std::string(param.param.name); });

// A test that ends leaving a child behind, and one that slipped into a session
// of its own as a daemon does: both end with the run.
TEST(PrivateDesktop, WhatATestLeavesRunningEndsWithIt)
{
    const QString suite = suiteFor("leaves");
    auto runner = startRunner(suite, {},
                              QStringLiteral("sleep 600 & echo CHILD=$!;"
                                             "setsid sh -c 'sleep 600 & echo DAEMON=$!' </dev/null; exit 0"));
    ASSERT_TRUE(finish(*runner));
    const QString output = QString::fromUtf8(runner->readAll());
    EXPECT_EQ(runner->exitCode(), 0) << output.toStdString();
    for (const QString& name : {QStringLiteral("CHILD"), QStringLiteral("DAEMON")}) {
        const qint64 pid = valueIn(output, name).toLongLong();
        ASSERT_GT(pid, 0) << output.toStdString();
        EXPECT_TRUE(processEnded(pid)) << name.toStdString();
    }
    QString report;
    EXPECT_EQ(leftoversOf(suite, &report), 0) << report.toStdString();
}

// ctest kills the runner it started when a test runs past its time.
TEST(PrivateDesktop, KillingTheRunnerTakesTheDesktopAndTheTestWithIt)
{
    const QString suite = suiteFor("killed");
    // The display's socket is named by its number, which the next display
    // started on this machine may take at once: the inode tells ours apart.
    auto runner = startRunner(suite, {QStringLiteral("--sound")},
                              QStringLiteral("sleep 600 & echo CHILD=$!; echo DISPLAY=$DISPLAY;"
                                             "echo SOCKET=$(stat -c %i /tmp/.X11-unix/X${DISPLAY#:}); wait"));
    QString output;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += QString::fromUtf8(runner->readAll());
            return QRegularExpression(QStringLiteral("^SOCKET=\\d+\\n"), QRegularExpression::MultilineOption)
                .match(output)
                .hasMatch();
        },
        90000))
        << output.toStdString();
    runner->kill();
    ASSERT_TRUE(finish(*runner));
    const qint64 child = valueIn(output, QStringLiteral("CHILD")).toLongLong();
    EXPECT_TRUE(waitUntil([&] { return processEnded(child); }, 15000));
    // The display ended on SIGTERM, in time to remove its socket.
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(valueIn(output, QStringLiteral("DISPLAY")).mid(1));
    const ino_t inode = valueIn(output, QStringLiteral("SOCKET")).toULongLong();
    EXPECT_TRUE(waitUntil(
        [&] {
            struct stat now{};
            return ::stat(socket.toLocal8Bit().constData(), &now) != 0 || now.st_ino != inode;
        },
        15000))
        << socket.toStdString();
    QString report;
    EXPECT_EQ(leftoversOf(suite, &report), 0) << report.toStdString();
}
