// The real program on the test desktop with dunst on a bus of its own: the
// notifications it pauses for a locked session are resumed whichever way the
// session ends, a kill included.
#include "support/event_loop.h"
#include "support/private_bus.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An excuse the quit gate takes.
const QString excuse = QStringLiteral(
    "The power company is cutting the electricity in the whole street in ten minutes and I want to save my notes "
    "and shut everything down properly before it happens");

class ProgramQuiet : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        ASSERT_FALSE(_bus.address.isEmpty()) << "dbus-daemon did not start";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _bus.address);
        _dunst.setProcessEnvironment(environment);
        _dunst.start(QStringLiteral("dunst"), {});
        ASSERT_TRUE(waitUntil([&] { return property(QStringLiteral("paused")).isValid(); }, 10000));
        startProgram(ProgramDriver::fasterClock(1.0));
    }
    void TearDown() override
    {
        if (_program)
            _program->killAll();
        _dunst.kill();
        _dunst.waitForFinished(5000);
    }

    void startProgram(const QString& clock)
    {
        _program = std::make_unique<ProgramDriver>(_home.path(), clock, _port);
        _program->addEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _bus.address);
        ASSERT_TRUE(_program->start()) << _program->output().toStdString();
    }
    ProgramDriver& p() { return *_program; }

    QVariant property(const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.dunstproject.cmd0") << name;
        const QDBusMessage reply = _watch.call(get, QDBus::Block, 2000);
        return reply.arguments().isEmpty() ? QVariant()
                                           : qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }
    bool pausedWithin(bool expected, int timeoutMs = 10000)
    {
        return waitUntil([&] { return property(QStringLiteral("paused")).toBool() == expected; }, timeoutMs);
    }

    TempFolder _home;
    quint16 _port = ProgramDriver::freePort();
    PrivateBus _bus;
    QDBusConnection _watch = _bus.connect(QStringLiteral("watch"));
    QProcess _dunst;
    std::unique_ptr<ProgramDriver> _program;
};

} // namespace

TEST_F(ProgramQuiet, TheEndResumesItAndItsNoticeShows)
{
    // Five minutes at 4.5 times the speed (a tick then sees 4.5 s pass, less
    // than the computer having slept) take a little over a minute.
    p().killAll();
    startProgram(ProgramDriver::fasterClock(4.5));
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    EXPECT_TRUE(pausedWithin(true)) << p().output().toStdString();
    EXPECT_TRUE(pausedWithin(false, 100000)) << p().output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return property(QStringLiteral("displayedLength")).toUInt() == 1; }))
        << "the end-of-session notice is not shown";
}

TEST_F(ProgramQuiet, AQuitThroughTheGateResumesIt)
{
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    EXPECT_TRUE(pausedWithin(true)) << p().output().toStdString();
    ASSERT_TRUE(p().leaveThroughQuitGate(excuse)) << p().problem().toStdString();
    EXPECT_TRUE(pausedWithin(false)) << p().output().toStdString();
}

TEST_F(ProgramQuiet, AKilledProgramBroughtBackByTheGuardianKeepsItQuietUntilTheEnd)
{
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    ASSERT_TRUE(pausedWithin(true));
    const qint64 first = p().processId();
    p().kill();
    ASSERT_TRUE(p().adoptRestarted(first)) << p().output().toStdString();
    ASSERT_TRUE(p().waitFor([&] { return p().cardShowing(); }, 20000)) << p().output().toStdString();
    ASSERT_TRUE(p().waitForVisible(QStringLiteral("openQuorvel"), 20000)) << p().output().toStdString();
    EXPECT_TRUE(pausedWithin(true)) << p().output().toStdString();
    ASSERT_TRUE(p().leaveThroughQuitGate(excuse)) << p().problem().toStdString();
    EXPECT_TRUE(pausedWithin(false)) << p().output().toStdString();
}

TEST_F(ProgramQuiet, TheNextStartAfterBothWereKilledResumesIt)
{
    ASSERT_TRUE(p().lockIn(5)) << p().problem().toStdString();
    ASSERT_TRUE(p().waitForGuardian()) << p().output().toStdString();
    ASSERT_TRUE(pausedWithin(true));
    p().killAll();
    EXPECT_TRUE(property(QStringLiteral("paused")).toBool());
    // Ten minutes later, past the session's end: nothing resumes it, the
    // start puts dunst back.
    startProgram(ProgramDriver::clockAhead(10 * 60 * 1000));
    EXPECT_TRUE(pausedWithin(false)) << p().output().toStdString();
}
