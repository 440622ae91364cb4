// The add-on as the package installs it, in Debian's own browsers started as
// a user starts them: Chromium through /usr/bin/chromium and Firefox ESR on
// a fresh profile, each with nothing loaded by hand. The browsers see the
// installed files in place of their system folders through a mount namespace
// of their own, so nothing of the machine changes. Each pairs with the real
// program, and neither's extensions page shows a warning or an error.
#include "services/browser/addon_identity.h"
#include "services/browser/extension_link.h"
#include "support/browser_driver.h"
#include "support/event_loop.h"
#include "support/program_driver.h"
#include "support/staged_install.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class SystemAddon : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        if (const QString why = BrowserDriver::whyNoPrivateMounts(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/puppeteer-core")).exists())
            << "run `npm ci` in tests/support/browser (./test does it)";
        installBuild(QStringLiteral("/usr"), _stage.path());
        // What stands for /usr/share/chromium: what is there on this machine,
        // and the installed add-on through a link, as the package's is.
        const QDir share(_chromiumShare.path());
        for (const QFileInfo& entry : QDir(QStringLiteral("/usr/share/chromium")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), share.filePath(entry.fileName())));
        ASSERT_TRUE(share.mkdir(QStringLiteral("extensions")));
        ASSERT_TRUE(QFile::link(_stage.file(QStringLiteral("usr/lib/quorvel/extension")),
                                share.filePath(QStringLiteral("extensions/quorvel"))));
    }

    BrowserDriver::SystemFolders folders() const
    {
        return {_chromiumShare.path(), _stage.file(QStringLiteral("usr/share/mozilla/extensions"))};
    }

    static QJsonObject launch(const char* which)
    {
        return {{QStringLiteral("cmd"), QStringLiteral("launch")}, {QStringLiteral("browser"), QLatin1String(which)},
                {QStringLiteral("system"), true}};
    }

    static QString linkState(BrowserDriver& browser, const char* expect)
    {
        return browser.call(browserCommand("linkState", {{QStringLiteral("expect"), QLatin1String(expect)}}))
            .value(QStringLiteral("state"))
            .toString();
    }

    static QString pair(BrowserDriver& browser, const QString& code)
    {
        return browser
            .call(browserCommand("pair", {{QStringLiteral("code"), code},
                                          {QStringLiteral("expect"), QStringLiteral("connected")}}))
            .value(QStringLiteral("state"))
            .toString();
    }

    // The extensions page's warnings and errors for the add-on, one text.
    static QString problems(BrowserDriver& browser)
    {
        const QJsonObject found = browser.call(browserCommand("addonProblems"));
        QStringList texts;
        for (const char* kind : {"warnings", "errors"})
            for (const QJsonValue& text : found.value(QLatin1String(kind)).toArray())
                texts << QLatin1String(kind) + QStringLiteral(": ") + text.toString();
        return texts.join(u'\n');
    }

    TempFolder _stage;
    TempFolder _chromiumShare;
    TempFolder _home;
    // The add-on knows only the program's real port.
    ProgramDriver _program{_home.path(), ProgramDriver::fasterClock(1.0), ExtensionLink::defaultPort};
};

TEST_F(SystemAddon, ChromiumRunsItWithItsFixedIdPairsAndStaysQuietWhileTheProgramIsAway)
{
    BrowserDriver browser(folders());
    const QJsonObject launched = browser.call(launch("chromium"), 120000);
    ASSERT_TRUE(launched.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(launched.value(QStringLiteral("origin")).toString(),
              QStringLiteral("chrome-extension://") + AddonIdentity::chromiumId);
    EXPECT_EQ(linkState(browser, "unpaired"), QStringLiteral("unpaired"));

    ASSERT_TRUE(_program.start()) << _program.output().toStdString();
    ASSERT_TRUE(_program.fillInSetup(25)) << _program.problem().toStdString();
    ASSERT_EQ(pair(browser, _program.pairingCode()), QStringLiteral("connected"));
    ASSERT_TRUE(_program.waitForVisible(QStringLiteral("addonConnected"))) << _program.output().toStdString();

    // The program goes away; the add-on keeps asking for it, quietly.
    _program.kill();
    _program.waitForExit(10000);
    EXPECT_EQ(linkState(browser, "no-program"), QStringLiteral("no-program"));
    waitUntil([] { return false; }, 8000);
    EXPECT_EQ(problems(browser).toStdString(), "");

    // Back again, it is found without a hand on the add-on.
    ASSERT_TRUE(_program.start()) << _program.output().toStdString();
    ASSERT_TRUE(_program.fillInSetup(25)) << _program.problem().toStdString();
    EXPECT_TRUE(_program.waitForVisible(QStringLiteral("addonConnected"), 20000)) << _program.output().toStdString();
    EXPECT_EQ(linkState(browser, "connected"), QStringLiteral("connected"));
    EXPECT_EQ(problems(browser).toStdString(), "");

    // A new code: the add-on asks for it, and pairs again with it.
    ASSERT_TRUE(_program.click(QStringLiteral("addonNewCode")));
    EXPECT_EQ(linkState(browser, "new-code"), QStringLiteral("new-code"));
    const QString renewed = _program.text(QStringLiteral("pairingCodeChip")).remove(QRegularExpression(QStringLiteral("\\D")));
    ASSERT_EQ(renewed.size(), 8);
    EXPECT_NE(renewed, _program.pairingCode());
    EXPECT_EQ(pair(browser, renewed), QStringLiteral("connected"));
    EXPECT_TRUE(_program.waitForVisible(QStringLiteral("addonConnected"))) << _program.output().toStdString();
}

TEST_F(SystemAddon, FirefoxRunsItOnAFreshProfilePairsAndKeepsItAcrossARestart)
{
    BrowserDriver browser(folders());
    ASSERT_TRUE(browser.call(launch("firefox"), 120000).value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(linkState(browser, "unpaired"), QStringLiteral("unpaired"));
    EXPECT_EQ(problems(browser).toStdString(), "");

    ASSERT_TRUE(_program.start()) << _program.output().toStdString();
    ASSERT_TRUE(_program.fillInSetup(25)) << _program.problem().toStdString();
    ASSERT_EQ(pair(browser, _program.pairingCode()), QStringLiteral("connected"));
    ASSERT_TRUE(_program.waitForVisible(QStringLiteral("addonConnected"))) << _program.output().toStdString();

    EXPECT_EQ(linkState(browser, "connected"), QStringLiteral("connected"));
    ASSERT_TRUE(browser.call(browserCommand("restart"), 120000).value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(linkState(browser, "connected"), QStringLiteral("connected"));
    EXPECT_TRUE(_program.waitForVisible(QStringLiteral("addonConnected"), 20000)) << _program.output().toStdString();
    EXPECT_EQ(problems(browser).toStdString(), "");
}

} // namespace
