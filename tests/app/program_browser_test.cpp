// The real program with a real browser and its add-on, once with Chromium and
// once with Firefox ESR, as a person uses them: the pairing code read off the
// add-on card, tabs gathered onto the ready list under their site, and after
// lock-in a tab off the list asked about, closed, and its notice shown. While
// the add-on is live the browser is guarded tab by tab: its window is never
// an item of its own, on the list or in a question. Pictures of the ready
// screen and the question are kept in <build>/e2e/.
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/browser_driver.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct Browser {
    const char* driverName;  // what the driver script launches
    const char* itemName;    // the browser's own name on a list or in a question
};

class ProgramWithBrowser : public testing::TestWithParam<Browser> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/puppeteer-core")).exists())
            << "run `npm ci` in tests/support/browser (./test does it)";
    }

    // Texts naming the browser itself in a list of texts a person reads.
    static QStringList namingTheBrowser(const QStringList& texts)
    {
        return texts.filter(QRegularExpression(QStringLiteral("^") + QLatin1String(GetParam().itemName)));
    }

    // Long enough for the guard to act on a window it cannot tell apart yet.
    static constexpr int settledMs =
        int(std::chrono::milliseconds(WorkspaceGuard::tentativeAfter).count()) + 3000;

    // The add-on knows only the program's real port; the clock runs as the wall's.
    TempFolder _home;
    ProgramDriver _program{_home.path(), ProgramDriver::fasterClock(1.0), ExtensionLink::defaultPort};
};

TEST_P(ProgramWithBrowser, PairsFromTheCardListsTabsBySiteAndClosesAnOffListTab)
{
    ProgramDriver& p = _program;
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.fillInSetup(25)) << p.problem().toStdString();
    ASSERT_EQ(p.pairingCode().size(), 8);

    // With the setup screen's add-on card in view, the browser starts with the
    // add-on and the code is pasted into its popup; the card then says so.
    BrowserDriver browser;
    const QString which = QLatin1String(GetParam().driverName);
    ASSERT_TRUE(browser.call(browserCommand("launch", {{QStringLiteral("browser"), which}}), 120000)
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_EQ(browser
                  .call(browserCommand("pair", {{QStringLiteral("code"), p.pairingCode()},
                                                {QStringLiteral("expect"), QStringLiteral("connected")}}))
                  .value(QStringLiteral("state")),
              QStringLiteral("connected"))
        << p.output().toStdString();
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("addonConnected"))) << p.output().toStdString();

    // Gathered on the ready screen: the tab goes on the list under its site.
    ASSERT_TRUE(p.continueToReady(0)) << p.problem().toStdString();
    const QString work =
        browser.call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Eigenvalues")}}))
            .value(QStringLiteral("url"))
            .toString();
    ASSERT_FALSE(work.isEmpty());
    const QString site = QUrl(work).host();
    ASSERT_TRUE(p.waitFor([&] { return p.texts(QStringLiteral("allowedList")).contains(site); }))
        << p.texts(QStringLiteral("allowedList")).join(u'|').toStdString() << p.output().toStdString();
    // The guard holds a window back once it has shown something unreported
    // for its tentative seconds: none of the browser's windows ever is.
    EXPECT_FALSE(p.waitFor([&] { return !namingTheBrowser(p.texts(QStringLiteral("readyScreen"))).isEmpty(); },
                           settledMs))
        << namingTheBrowser(p.texts(QStringLiteral("readyScreen"))).join(u'|').toStdString();
    p.keepScreenshot(which + QStringLiteral("_ready"));

    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); })) << p.windows().dump();

    // A tab of another site: the question is about that site, not the
    // browser; "Close it" closes the tab alone, and the tab that takes its
    // place says why.
    const QString offList = browser
                                .call(browserCommand("open", {{QStringLiteral("title"), QStringLiteral("Puzzles")},
                                                              {QStringLiteral("host"), QStringLiteral("localhost")}}))
                                .value(QStringLiteral("url"))
                                .toString();
    ASSERT_FALSE(offList.isEmpty());
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("unlockDialog"), 20000)) << p.output().toStdString();
    const QStringList question = p.texts(QStringLiteral("unlockDialog"));
    EXPECT_TRUE(question.contains(QStringLiteral("localhost"))) << question.join(u'|').toStdString();
    EXPECT_EQ(namingTheBrowser(question).join(u'|').toStdString(), "");
    p.keepScreenshot(which + QStringLiteral("_question"));
    ASSERT_TRUE(p.click(QStringLiteral("closeIt")));
    const QString why = QStringLiteral("Quorvel closed this — not part of this work.");
    const QJsonObject seen = browser.call(browserCommand("visibleNotice", {{QStringLiteral("text"), why}}));
    EXPECT_EQ(seen.value(QStringLiteral("text")).toString(), why);
    EXPECT_TRUE(browser.call(browserCommand("closed", {{QStringLiteral("url"), offList}}))
                    .value(QStringLiteral("closed"))
                    .toBool());
    EXPECT_TRUE(
        browser.call(browserCommand("isOpen", {{QStringLiteral("url"), work}})).value(QStringLiteral("open")).toBool());
    // Nothing more is asked about: the browser's window is no newcomer.
    EXPECT_TRUE(p.waitFor([&] { return p.cardShowing(); }));
    EXPECT_FALSE(p.waitForVisible(QStringLiteral("unlockDialog"), settledMs))
        << p.texts(QStringLiteral("unlockDialog")).join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Browsers, ProgramWithBrowser,
                         testing::Values(Browser{"chromium", "Chromium"}, Browser{"firefox", "Firefox"}),
                         [](const testing::TestParamInfo<Browser>& browser) {
                             return std::string(browser.param.driverName);
                         });

}  // namespace
