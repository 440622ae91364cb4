#include "features/update/update_button.h"

#include "support/event_loop.h"
#include "support/find_child.h"
#include "support/installer_bytes.h"
#include "support/release_site_fixture.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class UpdateButtonTest : public ReleaseSiteTest {
protected:
    UpdateButton& button()
    {
        if (!_button) {
            UpdateSource source{
                .runningVersion = QStringLiteral("0.3.11"),
                .site = {.manifestAddress = server.address(QStringLiteral("/version.json")),
                         .rootPage = server.address(QStringLiteral("/")),
                         .hosts = releaseHosts()},
                .downloadFolder = downloads.path(),
                .handoff = InstallerHandoff(
                    [this](const QString& program, const QStringList&) {
                        started << program;
                        return installerStarts;
                    },
                    [this](int code) { exitCodes << code; }, std::chrono::milliseconds(0)),
                .open = [this](const QUrl& address) { opened << address; }};
            _button = std::make_unique<UpdateButton>(std::move(source));
            _button->show();
        }
        return *_button;
    }
    void dropButton() { _button.reset(); }

    QString line(const char* name)
    {
        return findChildNamed<QLabel>(button(), name)->isVisible() ? findChildNamed<QLabel>(button(), name)->text()
                                                                   : QString();
    }
    QPushButton* checkButton() { return findChildNamed<QPushButton>(button(), "checkForUpdates"); }
    QPushButton* offer() { return findChildNamed<QPushButton>(button(), "updateOffer"); }

    void manifest(const QByteArray& json) { server.serve(QStringLiteral("/version.json"), {.body = json}); }
    // A release whose installer is served at /files/setup.exe with the given checksum.
    void release(const QByteArray& installer, const QString& sha256, ScriptedReply reply = {})
    {
        const QString address = server.address(QStringLiteral("/files/setup.exe"));
        manifest(R"({"version":"0.4.0","url":")" + address.toUtf8() + R"(","sha256":")" + sha256.toUtf8() +
                 R"(","notes":"Faster start."})");
        reply.body = installer;
        server.serve(QStringLiteral("/files/setup.exe"), reply);
    }
    void checkAndWait()
    {
        QTest::mouseClick(checkButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !button().checking(); }, 30000));
    }
    // Presses "Update to" and collects the downloading line until the download is over.
    std::set<QString> downloadAndWatch()
    {
        std::set<QString> seen;
        QTest::mouseClick(offer(), Qt::LeftButton);
        EXPECT_TRUE(findChildNamed(button(), "downloading")->isVisible());
        EXPECT_FALSE(offer()->isVisible());
        EXPECT_TRUE(waitUntil(
            [&] {
                seen.insert(line("downloadLine"));
                return !started.isEmpty() || button().problem().has_value();
            },
            30000));
        seen.insert(line("downloadLine"));
        return seen;
    }

    QStringList started;
    QList<int> exitCodes;
    bool installerStarts = true;
    QList<QUrl> opened;

private:
    std::unique_ptr<UpdateButton> _button;
};

TEST_F(UpdateButtonTest, UpToDateAfterACheckThatShowedItWasChecking)
{
    manifest(R"({"version":"0.3.11+2"})");
    QTest::mouseClick(checkButton(), Qt::LeftButton);
    EXPECT_EQ(checkButton()->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(checkButton()->isEnabled());
    EXPECT_TRUE(line("updateAnswer").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !button().checking(); }, 30000));
    EXPECT_EQ(checkButton()->text(), QStringLiteral("Check for updates"));
    EXPECT_TRUE(checkButton()->isEnabled());
    EXPECT_EQ(line("updateAnswer"), QStringLiteral("You are on the latest — 0.3.11."));
    EXPECT_FALSE(offer()->isVisible());
}

TEST_F(UpdateButtonTest, AFailedCheckSaysWhyAndCanBeTriedAgain)
{
    checkAndWait();  // nothing served: 404
    EXPECT_EQ(line("updateAnswer"), QStringLiteral("The site answered 404."));
    manifest(R"({"version":"0.4.0","url":"http://127.0.0.1/setup.exe"})");
    checkAndWait();
    EXPECT_EQ(line("updateAnswer"), QStringLiteral("That did not look right."));
}

TEST_F(UpdateButtonTest, AReleaseWithoutAChecksumIsOfferedInTheBrowserOnly)
{
    manifest(R"({"version":"0.4.0","notes":"Faster start."})");
    checkAndWait();
    EXPECT_FALSE(checkButton()->isVisible());
    EXPECT_TRUE(line("updateAnswer").isEmpty());
    EXPECT_EQ(offer()->text(), QStringLiteral("Version 0.4.0 is out — get it"));
    EXPECT_EQ(line("updateNotes"), QStringLiteral("Faster start."));
    EXPECT_TRUE(line("installNote").isEmpty());
    QTest::mouseClick(offer(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(server.address(QStringLiteral("/")))});
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpdateButtonTest, UpdateToDownloadsWithProgressAndHandsTheVerifiedFileOver)
{
    const QByteArray installer = installerBytes(600000);
    release(installer, sha256Of(installer), {.pieces = 12});
    checkAndWait();
    EXPECT_EQ(offer()->text(), QStringLiteral("Update to 0.4.0"));
    EXPECT_EQ(line("installNote"),
              QStringLiteral("Downloads it here and opens the installer. Your sessions and settings are left alone."));
    auto* bar = findChildNamed<QProgressBar>(button(), "downloadBar");
    EXPECT_EQ(bar->maximumSize(), QSize(220, 6));

    const std::set<QString> seen = downloadAndWatch();
    const QRegularExpression percent(QStringLiteral("^Getting 0\\.4\\.0 — \\d{1,3}%$"));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const QString& text) { return percent.match(text).hasMatch(); }))
        << ::testing::PrintToString(QStringList(seen.begin(), seen.end()).join(QStringLiteral(" | ")));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QDir::toNativeSeparators(downloads.path()) + QDir::separator() + QStringLiteral("setup.exe"));
    EXPECT_EQ(line("downloadLine"), QStringLiteral("Starting the installer…"));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(line("installNote").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !exitCodes.isEmpty(); }));
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(UpdateButtonTest, ADownloadWithoutALengthShowsAMovingBar)
{
    const QByteArray installer = installerBytes(400000);
    release(installer, sha256Of(installer), {.announceLength = false, .pieces = 12});
    checkAndWait();
    QTest::mouseClick(offer(), Qt::LeftButton);
    auto* bar = findChildNamed<QProgressBar>(button(), "downloadBar");
    EXPECT_EQ(line("downloadLine"), QStringLiteral("Getting 0.4.0…"));
    EXPECT_EQ(bar->maximum(), 0);
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }, 30000));
}

TEST_F(UpdateButtonTest, AMismatchedDigestFallsBackToTheBrowserButtonWithTheReason)
{
    const QByteArray installer = installerBytes(200000);
    release(installer, sha256Of(installerBytes(200001)));
    checkAndWait();
    downloadAndWatch();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(findChildNamed(button(), "downloading")->isVisible());
    EXPECT_EQ(offer()->text(), QStringLiteral("Version 0.4.0 is out — get it"));
    EXPECT_EQ(line("updateNotes"), QStringLiteral("What downloaded was not the file the site promised. Get it in your "
                                                  "browser instead."));
    // The install line still stands under the browser button.
    EXPECT_FALSE(line("installNote").isEmpty());
    // The notes line sits under the button.
    EXPECT_GT(findChildNamed(button(), "updateNotes")->y(), offer()->y());
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files).isEmpty());
    QTest::mouseClick(offer(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(server.address(QStringLiteral("/files/setup.exe")))});
}

TEST_F(UpdateButtonTest, AnInstallerThatWillNotStartIsSaidUnderTheBrowserButton)
{
    installerStarts = false;
    const QByteArray installer = installerBytes(1000);
    release(installer, sha256Of(installer));
    checkAndWait();
    downloadAndWatch();
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(line("updateNotes"),
              QStringLiteral("Your computer would not start the installer. Get it in your browser instead."));
    EXPECT_EQ(offer()->text(), QStringLiteral("Version 0.4.0 is out — get it"));
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(UpdateButtonTest, AnAnswerThatComesAfterTheScreenWentAwayIsDropped)
{
    manifest(R"({"version":"0.4.0"})");
    QTest::mouseClick(checkButton(), Qt::LeftButton);
    dropButton();
    ASSERT_TRUE(waitUntil([&] { return server.requested().contains(QStringLiteral("/version.json")); }, 30000));
    // The answer arrives with nobody to take it.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 30000));
    QTest::qWait(50);
}

} // namespace
