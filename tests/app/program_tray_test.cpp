// The real program with a real tray on the test desktop: during a locked
// session the tray says how long is left and offers Pause and End early, and
// its Exit ends the session, not the program.
#include "support/event_loop.h"
#include "support/program_driver.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Json = ProgramDriver::Json;

class ProgramTray : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        _tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(_tray.waitForStarted()) << "needs trayer";
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0),
                                                   ProgramDriver::freePort());
    }
    void TearDown() override
    {
        _program.reset();
        _tray.kill();
        _tray.waitForFinished();
    }

    Json tray() { return _program->send(Json{{"do", "tray"}}); }
    QStringList menu()
    {
        QStringList entries;
        for (const auto& entry : tray().value("menu", Json::array()))
            entries << QString::fromStdString(entry.get<std::string>());
        return entries;
    }
    QString toolTip() { return QString::fromStdString(tray().value("toolTip", "")); }
    bool choose(const char* entry) { return _program->send(Json{{"do", "tray"}, {"press", entry}}).value("ok", false); }

    static inline const QStringList outside{QStringLiteral("Open Quorvel"), QStringLiteral("Your weeks"),
                                            QStringLiteral("Exit")};

    TempFolder _home;
    QProcess _tray;
    std::unique_ptr<ProgramDriver> _program;
};

} // namespace

TEST_F(ProgramTray, ALockedSessionShowsItsTimeInTheTrayAndExitEndsOnlyTheSession)
{
    ProgramDriver& p = *_program;
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.waitFor([&] { return tray().value("icon", false); })) << tray().dump();
    EXPECT_EQ(menu(), outside);
    EXPECT_EQ(toolTip(), QStringLiteral("Quorvel"));

    ASSERT_TRUE(p.lockIn(25)) << p.problem().toStdString();
    const QStringList during{QStringLiteral("Open Quorvel"), QStringLiteral("Pause"), QStringLiteral("End early"),
                             QStringLiteral("Your weeks"), QStringLiteral("Exit")};
    EXPECT_TRUE(p.waitFor([&] { return menu() == during; })) << menu().join(u',').toStdString();
    const QRegularExpression running(QStringLiteral("^Quorvel — (24|25):[0-5][0-9] left$"));
    const QString first = toolTip();
    EXPECT_TRUE(running.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(p.waitFor([&] { return toolTip() != first; }, 5000)) << "the time left runs";

    // Pause asks for the reason, as Ctrl+P does; then the menu resumes.
    ASSERT_TRUE(choose("Pause"));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("pauseReason")));
    ASSERT_TRUE(p.type(QStringLiteral("pauseReason"), QStringLiteral("Doorbell")));
    ASSERT_TRUE(p.click(QStringLiteral("pause")));
    EXPECT_TRUE(p.waitFor([&] { return toolTip().startsWith(QStringLiteral("Quorvel — paused, ")); }))
        << toolTip().toStdString();
    EXPECT_TRUE(menu().contains(QStringLiteral("Resume")));
    ASSERT_TRUE(choose("Resume"));
    EXPECT_TRUE(p.waitFor([&] { return running.match(toolTip()).hasMatch(); })) << toolTip().toStdString();

    // End early goes through the gate; staying keeps the session.
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); }));
    ASSERT_TRUE(choose("End early"));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("quitGate")));
    ASSERT_TRUE(p.click(QStringLiteral("keepGoing")));
    ASSERT_TRUE(p.waitFor([&] { return !p.visible(QStringLiteral("quitGate")); }));
    EXPECT_EQ(menu(), during);

    // Exit goes through the gate too, and leaving there ends the session
    // with the done screen while the program stays in the tray.
    ASSERT_TRUE(choose("Exit"));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("quitGate")));
    ASSERT_TRUE(p.type(QStringLiteral("explanation"), QStringLiteral(
        "My sister has her online exam in ten minutes and her own laptop just died, so she needs mine right now "
        "and I will study from the printed notes instead")));
    ASSERT_TRUE(p.waitFor([&] { return p.enabled(QStringLiteral("thatsTheReason")); }));
    ASSERT_TRUE(p.click(QStringLiteral("thatsTheReason")));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("imDone")));
    ASSERT_TRUE(p.click(QStringLiteral("imDone")));
    EXPECT_TRUE(p.waitForVisible(QStringLiteral("newSessionButton"))) << p.output().toStdString();
    EXPECT_EQ(p.waitForExit(2000), -1) << "the program goes on";
    EXPECT_TRUE(p.running());
    EXPECT_TRUE(p.waitFor([&] { return menu() == outside; })) << menu().join(u',').toStdString();
    EXPECT_EQ(toolTip(), QStringLiteral("Quorvel"));
    EXPECT_TRUE(tray().value("icon", false));
}
