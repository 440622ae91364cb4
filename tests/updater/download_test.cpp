#include "release_site_fixture.h"

#include "support/event_loop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString didNotFinish = QStringLiteral("The download did not finish.");

// Each byte depends on its position, so a lost, repeated or swapped piece changes the digest. The
// first term alone repeats every 256 bytes; the second shifts it every 977, so byte 2 is 6 while
// byte 1026 is 7.
QByteArray installerBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

// Gives 64 lower-case hex digits, the full length a release needs to count as having a checksum.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened reads as empty, so comparing it with an installer fails instead of
// stopping the test.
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
        // The checksum is passed on as given, so tests can hand over short, empty or wrong ones.
        return {.version = QStringLiteral("0.4.0"), .url = server.address(path), .sha256 = sha256};
    }

    // Lists files only; tests that must also rule out a leftover folder list all entries
    // themselves.
    QStringList downloadedFiles() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
};

TEST_F(DownloadTest, MatchingInstallerFromACheckIsKeptUnderItsPublishedName)
{
    const QByteArray installer = installerBytes(300000);
    // An older file of that name is overwritten.
    const QString expectedFile = QDir::toNativeSeparators(downloads.path()) + QDir::separator() +
                                 QStringLiteral("Quorvel Setup 0.4.0.exe");
    {
        // The older file has 399999 bytes against the installer's 300000, so writing over it
        // without cutting it short would leave a tail behind. Dropping the first byte also shifts
        // its content, so the two differ from the start.
        QFile older(expectedFile);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(installerBytes(400000).mid(1));
    }
    const QString address = server.address(QStringLiteral("/files/Quorvel%20Setup%200.4.0.exe"));
    // The checksum comes in capitals with two spaces on each side, 68 characters in all. The check
    // has to trim it, or canInstallItself, which wants exactly 64, would refuse the release.
    server.serve(QStringLiteral("/version.json"),
                 {.body = (R"({"version":"0.4.0","url":")" + address + R"(","sha256":"  )" +
                           sha256Of(installer).toUpper() + R"(  "})")
                              .toUtf8()});
    server.serve(QStringLiteral("/files/Quorvel%20Setup%200.4.0.exe"), {.body = installer, .pieces = 10});

    const UpdateCheck check = checkNow(updater());
    // Stops here if the check failed, as the download would then only report a follow-on error.
    ASSERT_TRUE(check.canInstallItself()) << ::testing::PrintToString(check);
    QList<double> progress;
    const UpdateDownload download = downloadNow(updater(), check, &progress);

    // The %20 in the address has become a space in the file's name.
    EXPECT_EQ(download, UpdateDownload{.file = expectedFile});
    EXPECT_EQ(readFile(expectedFile), installer);
    // More than one report, rising to exactly 1, shows that progress is told during the transfer
    // and as a fraction of the whole.
    ASSERT_GE(progress.size(), 2);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.first(), 0.0);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(DownloadTest, RedirectIsFollowedAndTheNameComesFromTheReleaseAddress)
{
    const QByteArray installer = installerBytes(5000);
    // The name must come from this address, which the release gave, and not from the mirror's
    // build-1234.bin.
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
    // The body arrives complete, so the mismatch can only show at the end, when everything has
    // been received; nothing of it may remain.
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
    // Each case lacks just one thing, an address or a full checksum, so the message shows which of
    // the two was missed.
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
    // An empty release is refused without any network traffic, which is where answering straight
    // away would be easiest. A caller may rely on the callback not running before fetchInstaller
    // has returned.
    updater().fetchInstaller(UpdateCheck{}, {}, [&](const UpdateDownload&) { answered = true; });
    // Has to stand before waitUntil, which lets the event loop deliver the answer.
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
    // A fraction needs the total size; without it nothing is reported, though the file is still
    // fetched and verified as usual.
    EXPECT_TRUE(progress.isEmpty()) << progress.size() << " reports";
}

TEST_F(DownloadTest, StatusOtherThan200IsReportedAndLeavesNoFile)
{
    // Nothing is served under this path, hence the 404. The checksum matches nothing but has the
    // full length, so the release gets as far as the request.
    const UpdateDownload download = downloadNow(updater(), release(QStringLiteral("/files/gone.exe"), sha256Of("x")));
    EXPECT_EQ(download, UpdateDownload{.message = QStringLiteral("The site answered 404.")});
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(DownloadTest, BrokenOrStalledConnectionLeavesNoFile)
{
    const QByteArray installer = installerBytes(200000);
    server.serve(QStringLiteral("/files/cut.exe"), {.body = installer, .pieces = 8, .cutAfter = 100000});
    server.serve(QStringLiteral("/files/stalled.exe"), {.body = installer, .pieces = 8, .silentAfter = 100000});
    const std::chrono::milliseconds limit(400);
    for (const QString& path : {QStringLiteral("/files/cut.exe"), QStringLiteral("/files/stalled.exe")}) {
        EXPECT_EQ(downloadNow(updater(limit), release(path, sha256Of(installer))), UpdateDownload{.message = didNotFinish})
            << path.toStdString();
        EXPECT_TRUE(downloadedFiles().isEmpty()) << path.toStdString();
    }
    // The stalled connection is held open by the server; the client cut it.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
}

TEST_F(DownloadTest, HostileFileNamesAreRefusedBeforeAnythingIsFetched)
{
    // The host is right in all of these, so only the last part of the path can cause the refusal.
    // Names have to be judged after decoding: %2E%2E is "..", and ..%2Fescape.exe becomes
    // ../escape.exe, which would land one folder higher. %5C is a backslash, %00 a null character,
    // and the last two paths leave no name at all.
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

    // Ours but open to everyone: closed to others, then used.
    const QString shared = downloads.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    EXPECT_EQ(downloadInto(shared).message, QString());
    EXPECT_EQ(QFileInfo(shared).permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther),
              QFile::Permissions());

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to someone else";
    const QString someoneElses = downloads.file(QStringLiteral("someone else's"));
    ASSERT_TRUE(QDir().mkpath(someoneElses));
    ASSERT_EQ(::chown(QFile::encodeName(someoneElses).constData(), 65534, 65534), 0);
    EXPECT_EQ(downloadInto(someoneElses), UpdateDownload{.message = didNotFinish});
}

// Compares only the path, in native separators; no folder is needed for it.
TEST(DownloadFolder, IsQuorvelUpdateInTheTemporaryFolder)
{
    EXPECT_EQ(Updater::defaultDownloadFolder(),
              QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + QStringLiteral("quorvel_update"));
}

}  // namespace
