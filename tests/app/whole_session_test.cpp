// The real program, started as a person starts it, driven through one whole
// day of work: set a session up, gather a window and a tab, lock in, meet a
// new window, pause and resume, survive a kill, run out, check in, and save
// the certificate. Screenshots of each step are kept in <build>/e2e/.
#include "services/browser/extension_link.h"
#include "support/browser_driver.h"
#include "support/event_loop.h"
#include "support/foreign_program.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The session's clock runs four times as fast (a tick then sees 4 s pass,
// below what counts as the computer having slept), so 30 minutes take 7.5.
constexpr double clockFactor = 4.0;

class WholeSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        // The add-on in Chromium knows only the program's real port.
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(clockFactor),
                                                   ExtensionLink::defaultPort);
    }

    void shot(const QString& name) { _program->keepScreenshot(name); }

    void setUpSession(int minutes, int anchorSteps)
    {
        ASSERT_TRUE(_program->setUpSession(minutes, anchorSteps, [this](const QString& name) { shot(name); }))
            << _program->problem().toStdString();
        _pairingCode = _program->pairingCode();
    }

    bool cardInCorner() { return _program->cardShowing(); }

    TempFolder _home;
    QString _pairingCode;
    std::unique_ptr<ProgramDriver> _program;
};

} // namespace

TEST_F(WholeSession, FromTheStartScreenToASavedCertificate)
{
    ASSERT_TRUE(_program->start()) << _program->output().toStdString();
    ProgramDriver& p = *_program;
    // The anchor goes from 3 h down to its least, 30 minutes, which this session meets.
    setUpSession(30, 5);

    // What the work needs: a window of its own, and a tab in Chromium, whose
    // add-on is paired with the code the add-on card showed.
    ForeignProgram notes(QStringLiteral("xmessage"),
                        {QStringLiteral("-name"), QStringLiteral("quorvel_e2e"), QStringLiteral("-geometry"),
                         QStringLiteral("320x200"), QStringLiteral("Chapter 3 notes")});
    ASSERT_EQ(_pairingCode.size(), 8);
    ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/playwright-core")).exists())
        << "run `npm ci` in tests/support/browser (./test does it)";
    BrowserDriver browser;
    ASSERT_TRUE(browser.call(browserCommand("launch"), 60000).value(QStringLiteral("ok")).toBool());
    ASSERT_EQ(browser.call(browserCommand("pair", {{QStringLiteral("code"), _pairingCode},
                                                   {QStringLiteral("expect"), QStringLiteral("connected")}}))
                  .value(QStringLiteral("state")),
              QStringLiteral("connected"));
    const QString tab = browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Eigenvalues")}}))
                            .value(QStringLiteral("url"))
                            .toString();
    ASSERT_FALSE(tab.isEmpty());
    const QString site = QUrl(tab).host();
    ASSERT_TRUE(p.waitFor([&] {
        const QStringList listed = p.texts(QStringLiteral("allowedList"));
        // The window goes on the list under its title, the tab under its site.
        return listed.contains(QStringLiteral("quorvel_e2e")) && listed.contains(site);
    })) << p.texts(QStringLiteral("allowedList")).join(u'|').toStdString() << p.output().toStdString();
    shot(QStringLiteral("04_ready"));

    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return cardInCorner(); })) << p.windows().dump();
    shot(QStringLiteral("05_card"));

    // Something off the list is asked about; "Close it" puts it away.
    {
        // Another program: what is on the list is the program, not its window.
        ForeignProgram game(QStringLiteral("xfontsel"), {});
        ASSERT_TRUE(p.waitForVisible(QStringLiteral("unlockDialog"), 20000)) << p.output().toStdString();
        shot(QStringLiteral("06_question"));
        ASSERT_TRUE(p.click(QStringLiteral("closeIt")));
        ASSERT_TRUE(p.waitFor([&] { return cardInCorner(); }));
    }

    // Ctrl+P asks for a reason and pauses; Ctrl+P again resumes.
    ASSERT_TRUE(p.key(QStringLiteral("Ctrl+P")));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("pauseReason"))) << p.windows().dump() << p.output().toStdString();
    ASSERT_TRUE(p.type(QStringLiteral("pauseReason"), QStringLiteral("Doorbell")));
    ASSERT_TRUE(p.click(QStringLiteral("pause")));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("pausedLink")));
    shot(QStringLiteral("07_paused"));
    ASSERT_TRUE(p.key(QStringLiteral("Ctrl+P")));
    ASSERT_TRUE(p.waitFor([&] { return !p.visible(QStringLiteral("pausedLink")); }));

    // A crash: the guardian starts the program again, which shows its splash,
    // then the same session, locked.
    const QString leftBefore = p.text(QStringLiteral("timeLeft"));
    const qsizetype splashesBefore = p.output().count(QStringLiteral("splash shown"));
    ASSERT_TRUE(p.waitForGuardian()) << p.output().toStdString();
    const qint64 crashed = p.processId();
    p.kill();
    ASSERT_TRUE(p.adoptRestarted(crashed)) << p.output().toStdString();
    ASSERT_TRUE(p.waitFor([&] { return cardInCorner(); }, 20000)) << p.output().toStdString();
    // The console line may come through its pipe after the card.
    EXPECT_TRUE(p.waitFor([&] { return p.output().count(QStringLiteral("splash shown")) == splashesBefore + 1; }))
        << "the restarted program shows its splash first";
    // The row promised what was left at the kill, less the seconds the program was down.
    ASSERT_TRUE(p.waitFor([&] { return !p.text(QStringLiteral("timeLeft")).isEmpty(); }));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("companionCard")));
    shot(QStringLiteral("08_resumed"));
    const QString leftAfter = p.text(QStringLiteral("timeLeft"));
    const auto minutesOf = [](const QString& clock) { return clock.section(u':', 0, 0).toInt(); };
    EXPECT_LE(minutesOf(leftAfter), minutesOf(leftBefore)) << leftBefore.toStdString() << " → " << leftAfter.toStdString();
    EXPECT_GE(minutesOf(leftAfter), minutesOf(leftBefore) - 2) << leftBefore.toStdString() << " → " << leftAfter.toStdString();

    // The clock runs out: the done screen, the check-in, the certificate.
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("finishLineCheckIn"), 10 * 60 * 1000)) << p.output().toStdString();
    shot(QStringLiteral("09_check_in"));
    ASSERT_TRUE(p.click(QStringLiteral("save")));
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("savePngButton")));
    shot(QStringLiteral("10_done"));
    ASSERT_TRUE(p.click(QStringLiteral("savePngButton")));
    const QDir certificates(QDir(p.dataFolder()).filePath(QStringLiteral("certificates")));
    ASSERT_TRUE(p.waitFor([&] { return !certificates.entryList({QStringLiteral("*.png")}).isEmpty(); }));
    const QImage card(certificates.filePath(certificates.entryList({QStringLiteral("*.png")}).first()));
    EXPECT_EQ(card.size(), QSize(360, 360));
}

TEST_F(WholeSession, LeavingEarlyGoesThroughTheQuitGateAndKeepsTheExcuse)
{
    ASSERT_TRUE(_program->start()) << _program->output().toStdString();
    ProgramDriver& p = *_program;
    setUpSession(5, 0);
    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return cardInCorner(); })) << p.windows().dump();

    const QString excuse = QStringLiteral(
        "My sister called from the hospital and I have to drive over there right now, so I cannot keep my "
        "mind on the chapter for the rest of this evening");
    ASSERT_TRUE(p.leaveThroughQuitGate(excuse, [this](const QString& name) { shot(name); }))
        << p.problem().toStdString();

    QFile excuses(QDir(p.dataFolder()).filePath(QStringLiteral("excuses.txt")));
    ASSERT_TRUE(p.waitFor([&] { return excuses.exists(); }));
    ASSERT_TRUE(excuses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(excuses.readAll()).contains(excuse));
}
