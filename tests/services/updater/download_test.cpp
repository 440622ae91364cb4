#include "support/installer_bytes.h"
#include "support/release_site_fixture.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString didNotFinish = QStringLiteral("The download did not finish.");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DownloadTest : public ReleaseSiteTest {
protected:
    // A release on this server, as a check would report it.
    UpdateCheck release(const QString& path, const QString& sha256) const
    {
        return {.version = QStringLiteral("0.4.0"), .url = server.address(path), .sha256 = sha256};
    }

    QStringList downloadedFiles() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
};

TEST_F(DownloadTest, MatchingInstallerFromACheckIsKeptUnderItsPublishedName)
{
    const QByteArray installer = installerBytes(300000);
    // An older file of that name is overwritten.
    const QString expectedFile = QDir::toNativeSeparators(downloads.path()) + QDir::separator() +
                                 QStringLiteral("Quorvel Setup 0.4.0.exe");
    {
        QFile older(expectedFile);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(installerBytes(400000).mid(1));
    }
    const QString address = server.address(QStringLiteral("/files/Quorvel%20Setup%200.4.0.exe"));
    server.serve(QStringLiteral("/version.json"),
                 {.body = (R"({"version":"0.4.0","url":")" + address + R"(","sha256":"  )" +
                           sha256Of(installer).toUpper() + R"(  "})")
                              .toUtf8()});
    server.serve(QStringLiteral("/files/Quorvel%20Setup%200.4.0.exe"), {.body = installer, .pieces = 10});

    const UpdateCheck check = checkNow(updater());
    ASSERT_TRUE(check.canInstallItself()) << ::testing::PrintToString(check);
    QList<double> progress;
    const UpdateDownload download = downloadNow(updater(), check, &progress);

    EXPECT_EQ(download, UpdateDownload{.file = expectedFile});
    EXPECT_EQ(readFile(expectedFile), installer);
    ASSERT_GE(progress.size(), 2);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.first(), 0.0);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(DownloadTest, RedirectIsFollowedAndTheNameComesFromTheReleaseAddress)
{
    const QByteArray installer = installerBytes(5000);
    server.serve(QStringLiteral("/get/quorvel.exe"),
                 {.status = 302, .headers = {{"Location", "/mirror/build-1234.bin"}}});
    server.serve(QStringLiteral("/mirror/build-1234.bin"), {.body = installer});
    const UpdateDownload download = downloadNow(updater(), release(QStringLiteral("/get/quorvel.exe"), sha256Of(installer)));
    EXPECT_EQ(download.message, QString());
    EXPECT_EQ(QFileInfo(download.file).fileName(), QStringLiteral("quorvel.exe"));
    EXPECT_EQ(readFile(download.file), installer);
}

TEST_F(DownloadTest, DigestMismatchLeavesNoFile)
{
    server.serve(QStringLiteral("/files/q.exe"), {.body = installerBytes(70000), .pieces = 4});
    const UpdateDownload download =
        downloadNow(updater(), release(QStringLiteral("/files/q.exe"), sha256Of("something else")));
    EXPECT_EQ(download, UpdateDownload{.message = QStringLiteral("What downloaded was not the file the site promised.")});
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(DownloadTest, ReleaseWithoutAddressOrFullChecksumIsNotFetched)
{
    const QString full = sha256Of("x");
    struct Case {
        UpdateCheck release;
        QString message;
    };
    const Case cases[] = {
        {{.version = "0.4.0", .sha256 = full}, QStringLiteral("Nothing to fetch.")},
        {release(QStringLiteral("/files/q.exe"), full.left(63)),
         QStringLiteral("That release was published without a checksum.")},
        {release(QStringLiteral("/files/q.exe"), {}), QStringLiteral("That release was published without a checksum.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(downloadNow(updater(), c.release), UpdateDownload{.message = c.message});
    }
    EXPECT_TRUE(server.requested().isEmpty());
}

TEST_F(DownloadTest, AnswerArrivesFromTheEventLoopNotFromInsideTheCall)
{
    bool answered = false;
    updater().fetchInstaller(UpdateCheck{}, {}, [&](const UpdateDownload&) { answered = true; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(waitUntil([&] { return answered; }));
}

TEST_F(DownloadTest, ReplyWithoutALengthReportsNoProgress)
{
    const QByteArray installer = installerBytes(120000);
    server.serve(QStringLiteral("/files/q.exe"), {.body = installer, .announceLength = false, .pieces = 6});
    QList<double> progress;
    const UpdateDownload download =
        downloadNow(updater(), release(QStringLiteral("/files/q.exe"), sha256Of(installer)), &progress);
    EXPECT_EQ(download.message, QString());
    EXPECT_EQ(readFile(download.file), installer);
    EXPECT_TRUE(progress.isEmpty()) << progress.size() << " reports";
}

TEST_F(DownloadTest, StatusOtherThan200IsReportedAndLeavesNoFile)
{
    const UpdateDownload download = downloadNow(updater(), release(QStringLiteral("/files/gone.exe"), sha256Of("x")));
    EXPECT_EQ(download, UpdateDownload{.message = QStringLiteral("The site answered 404.")});
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(DownloadTest, BrokenOrStalledConnectionLeavesNoFile)
{
    const QByteArray installer = installerBytes(200000);
    server.serve(QStringLiteral("/files/cut.exe"), {.body = installer, .pieces = 8, .cutAfter = 100000});
    server.serve(QStringLiteral("/files/stalled.exe"), {.body = installer, .pieces = 8, .silentAfter = 100000});
    const UpdateLimits limits{.step = std::chrono::milliseconds(400), .installerStall = std::chrono::milliseconds(400)};
    for (const QString& path : {QStringLiteral("/files/cut.exe"), QStringLiteral("/files/stalled.exe")}) {
        EXPECT_EQ(downloadNow(updater(limits), release(path, sha256Of(installer))),
                  UpdateDownload{.message = didNotFinish})
            << path.toStdString();
        EXPECT_TRUE(downloadedFiles().isEmpty()) << path.toStdString();
    }
    // The stalled connection is held open by the server; the client cut it.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
}

TEST_F(DownloadTest, TheInstallersBodyMayPauseLongerThanAStepButNotStallForEver)
{
    // Pieces 600 ms apart: more than a step may take, less than the installer's stall limit.
    const QByteArray installer = installerBytes(40000);
    server.serve(QStringLiteral("/files/slow.exe"), {.body = installer, .pieces = 4, .gapMs = 600});
    const UpdateLimits limits{.step = std::chrono::milliseconds(200), .installerStall = std::chrono::seconds(5)};
    const UpdateDownload download =
        downloadNow(updater(limits), release(QStringLiteral("/files/slow.exe"), sha256Of(installer)));
    EXPECT_EQ(download.message, QString());
    EXPECT_EQ(readFile(download.file), installer);

    // The manifest keeps the step limit between its pieces.
    server.serve(QStringLiteral("/version.json"), {.body = R"({"version":"0.4.0"})", .pieces = 4, .gapMs = 600});
    EXPECT_EQ(checkNow(updater(limits)).message, QStringLiteral("Could not reach the site."));
}

TEST_F(DownloadTest, AddressesACheckWouldRefuseAreNotFetched)
{
    const QByteArray installer = "installer";
    server.serve(QStringLiteral("/files/q.exe"), {.body = installer});
    const QString plainHttp =
        server.address(QStringLiteral("/files/q.exe")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    for (const QString& address : {plainHttp, QStringLiteral("https://downloads.example.org/files/q.exe"),
                                   QStringLiteral("not an address at all")}) {
        const UpdateCheck handMade{.version = QStringLiteral("0.4.0"), .url = address, .sha256 = sha256Of(installer)};
        EXPECT_EQ(downloadNow(updater(), handMade),
                  UpdateDownload{.message = QStringLiteral("That did not look right.")})
            << address.toStdString();
    }
    EXPECT_TRUE(server.requested().isEmpty());
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DownloadTest, HostileFileNamesAreRefusedBeforeAnythingIsFetched)
{
    const char* paths[] = {"/files/..", "/files/.", "/files/%2E%2E", "/files/%2e%2E", "/files/..%2Fescape.exe",
                           "/files/a%2Fb.exe", "/files/a%5Cb.exe", "/files/q%00.exe", "/files/", ""};
    for (const char* path : paths) {
        const UpdateDownload download = downloadNow(updater(), release(QString::fromUtf8(path), sha256Of("x")));
        EXPECT_EQ(download, UpdateDownload{.message = didNotFinish}) << path;
    }
    EXPECT_TRUE(server.requested().isEmpty()) << server.requested().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DownloadTest, DownloadFolderMustBeAPrivateFolderOfThisUser)
{
    const QByteArray installer = "installer";
    server.serve(QStringLiteral("/files/q.exe"), {.body = installer});
    const UpdateCheck q = release(QStringLiteral("/files/q.exe"), sha256Of(installer));
    const auto downloadInto = [&](const QString& folder) {
        return downloadNow(Updater(QStringLiteral("0.3.11"), {.hosts = releaseHosts()}, folder), q);
    };

    // Cannot be made: a file stands in the way.
    const QString blocker = downloads.file(QStringLiteral("a file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    EXPECT_EQ(downloadInto(blocker + QStringLiteral("/update")), UpdateDownload{.message = didNotFinish});

    // A link, which whoever made it could re-point between the check and the start.
    const QString target = downloads.file(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, downloads.file(QStringLiteral("link"))));
    EXPECT_EQ(downloadInto(downloads.file(QStringLiteral("link"))), UpdateDownload{.message = didNotFinish});
    EXPECT_TRUE(server.requested().isEmpty());

    // Ours but open to everyone: closed to others, then used. What others
    // left under the installer's name is removed, never written through.
    const QString elsewhere = downloads.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString precious = elsewhere + QStringLiteral("/precious.txt");
    {
        QFile file(precious);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    struct Planted {
        const char* name;
        std::function<bool(const QString& entry)> plant;
    };
    const Planted planted[] = {
        {"a link to a file of the user's", [&](const QString& entry) { return QFile::link(precious, entry); }},
        {"a link to where a file could be made",
         [&](const QString& entry) { return QFile::link(elsewhere + QStringLiteral("/made.exe"), entry); }},
        {"a link to a folder of the user's", [&](const QString& entry) { return QFile::link(elsewhere, entry); }},
        {"an empty folder", [&](const QString& entry) { return QDir().mkpath(entry); }},
    };
    for (const Planted& p : planted) {
        const QString shared = downloads.file(QStringLiteral("shared ") + QString::fromUtf8(p.name));
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        ASSERT_TRUE(p.plant(shared + QStringLiteral("/q.exe"))) << p.name;

        const UpdateDownload download = downloadInto(shared);
        EXPECT_EQ(download, UpdateDownload{.file = shared + QStringLiteral("/q.exe")}) << p.name;
        const QFileInfo handedOver(download.file);
        EXPECT_TRUE(handedOver.isFile() && !handedOver.isSymLink()) << p.name;
        EXPECT_EQ(handedOver.canonicalPath(), QFileInfo(shared).canonicalFilePath()) << p.name;
        EXPECT_EQ(readFile(download.file), installer) << p.name;
        EXPECT_EQ(readFile(precious), QByteArray("mine")) << p.name;
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("precious.txt")})
            << p.name;
        EXPECT_EQ(QFileInfo(shared).permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther),
                  QFile::Permissions())
            << p.name;
    }

    // A folder with something in it is not walked into: the download does not finish.
    const QString shared = downloads.file(QStringLiteral("shared, full folder"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/q.exe/inside")));
    EXPECT_EQ(downloadInto(shared), UpdateDownload{.message = didNotFinish});
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/q.exe/inside")).isDir());

    // A folder of someone else's is made with POSIX ownership; Windows gives
    // folders away through access lists.
#ifndef Q_OS_WIN
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to someone else";
    const QString someoneElses = downloads.file(QStringLiteral("someone else's"));
    ASSERT_TRUE(QDir().mkpath(someoneElses));
    ASSERT_EQ(::chown(QFile::encodeName(someoneElses).constData(), 65534, 65534), 0);
    EXPECT_EQ(downloadInto(someoneElses), UpdateDownload{.message = didNotFinish});
#endif
}

TEST(DownloadFolder, IsQuorvelUpdateInTheTemporaryFolder)
{
    EXPECT_EQ(Updater::defaultDownloadFolder(),
              QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + QStringLiteral("quorvel_update"));
}

}  // namespace
