// The real program on the test desktop when things go wrong around it: killed
// while the user gets ready and while paused, and started while another
// program holds the add-on's port.
#include "support/event_loop.h"
#include "support/foreign_program.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProgramFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
    }

    ProgramDriver& program(quint16 port = ProgramDriver::freePort())
    {
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), port);
        return *_program;
    }

    void shot(const QString& name) { _program->keepScreenshot(name); }

    TempFolder _home;
    std::unique_ptr<ProgramDriver> _program;
};

} // namespace

// Nothing is stored before the lock: a kill while getting ready starts over.
TEST_F(ProgramFaults, KilledWhileGettingReadyItStartsOverAtTheStartScreen)
{
    ProgramDriver& p = program();
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.setUpSession(5, 0)) << p.problem().toStdString();
    p.kill();

    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("oneTaskChoice"), 20000)) << p.output().toStdString();
    EXPECT_FALSE(p.cardShowing());
    EXPECT_FALSE(p.visible(QStringLiteral("lockIn")));
}

// A paused row resumes paused, and the pause went on while the program was
// down: the time left is what it was at the kill.
TEST_F(ProgramFaults, KilledWhilePausedItComesBackPausedWithTheSameTimeLeft)
{
    ProgramDriver& p = program();
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.lockIn(5)) << p.problem().toStdString();
    ASSERT_TRUE(p.key(QStringLiteral("Ctrl+P")));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("pauseReason")));
    ASSERT_TRUE(p.type(QStringLiteral("pauseReason"), QStringLiteral("Doorbell")));
    ASSERT_TRUE(p.click(QStringLiteral("pause")));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("pausedLink"))) << p.windows().dump();
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); }));
    const QString leftAtTheKill = p.text(QStringLiteral("timeLeft"));
    ASSERT_TRUE(p.waitForGuardian()) << p.output().toStdString();
    const qint64 killed = p.processId();
    p.kill();

    // The guardian starts it again.
    ASSERT_TRUE(p.adoptRestarted(killed)) << p.output().toStdString();
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing() && p.visible(QStringLiteral("pausedLink")); }, 20000))
        << p.output().toStdString();
    shot(QStringLiteral("12_resumed_paused"));
    // A few ticks go by: still paused, the clock stands.
    EXPECT_FALSE(p.waitFor([&] { return p.text(QStringLiteral("timeLeft")) != leftAtTheKill; }, 3000))
        << leftAtTheKill.toStdString() << " → " << p.text(QStringLiteral("timeLeft")).toStdString();

    ASSERT_TRUE(p.key(QStringLiteral("Ctrl+P")));
    ASSERT_TRUE(p.waitFor([&] { return !p.visible(QStringLiteral("pausedLink")); }));
}

// Another program on the add-on's port: the user reads why on the console and
// on the add-on card, and the session still guards windows.
TEST_F(ProgramFaults, WithTheAddonPortTakenTheCardSaysWhyAndWindowsAreStillGuarded)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ProgramDriver& p = program(holder.serverPort());
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    EXPECT_TRUE(p.waitFor([&] {
        return p.output().contains(QStringLiteral("could not listen on 127.0.0.1:%1").arg(holder.serverPort()));
    })) << p.output().toStdString();

    QString onTheCard;
    ASSERT_TRUE(p.setUpSession(5, 0, [&](const QString& step) {
        if (step == QStringLiteral("02_setup")) {
            onTheCard = p.text(QStringLiteral("addonProblem"));
            shot(QStringLiteral("13_port_taken"));
        }
    })) << p.problem().toStdString();
    EXPECT_TRUE(onTheCard.contains(QStringLiteral("another program is using port %1").arg(holder.serverPort())))
        << onTheCard.toStdString();
    // The ready screen says it too, before lock-in, and both name the holder.
    const QString onTheReadyScreen = p.text(QStringLiteral("browserNotes"));
    shot(QStringLiteral("14_port_taken_ready"));
    const QString holderNamed = QStringLiteral("another program is using port %1 (%2 (process %3, ")
                                    .arg(holder.serverPort())
                                    .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                    .arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(onTheCard.contains(holderNamed)) << onTheCard.toStdString();
    EXPECT_TRUE(onTheReadyScreen.contains(holderNamed)) << onTheReadyScreen.toStdString();

    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); })) << p.windows().dump();
    ForeignProgram game(QStringLiteral("xfontsel"), {});
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("unlockDialog"), 20000)) << p.output().toStdString();
    ASSERT_TRUE(p.click(QStringLiteral("closeIt")));
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); }));
}
