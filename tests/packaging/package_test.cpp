#include "core/clock.h"
#include "data/store.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <sys/types.h>

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment =
                                                                   QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished result;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("did not finish");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Sends SIGKILL to every process running the given program; how many there were.
int killEveryProcessOf(const QString& program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    int found = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == wanted) {
            ::kill(pid, SIGKILL);
            ++found;
        }
    }
    return found;
}

// The package from the folder the build fixture made it in, unpacked once
// into a fresh root as dpkg would lay it out.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QStringList debs = QDir(QStringLiteral(QUORVEL_PACKAGE_FOLDER))
                                     .entryList({QStringLiteral("quorvel_*.deb")}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << "expected one package in " QUORVEL_PACKAGE_FOLDER;
        _deb = QDir(QStringLiteral(QUORVEL_PACKAGE_FOLDER)).filePath(debs.first());
        _root = new TempFolder;
        const Finished unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), _deb, _root->path()});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete _root;
        _root = nullptr;
    }
    static QString at(const QString& relative) { return QDir(_root->path()).filePath(relative); }
    static QString program() { return at(QStringLiteral("usr/bin/quorvel")); }

    static QProcessEnvironment offscreen(const QString& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("run")));
        QDir(home).mkpath(QStringLiteral("run"));
        QFile::setPermissions(QDir(home).filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return environment;
    }

    static inline QString _deb;
    static inline TempFolder* _root = nullptr;
};

TEST_F(Package, AnswersVersionHelpAndUnknownOptions)
{
    const TempFolder home;
    const QProcessEnvironment environment = offscreen(home.path());

    const Finished version = run(program(), {QStringLiteral("--version")}, environment);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("Quorvel " QUORVEL_VERSION "\n"));

    const Finished help = run(program(), {QStringLiteral("--help")}, environment);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: quorvel [options]")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("-v, --version")));

    const Finished unknown = run(program(), {QStringLiteral("--faster")}, environment);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, QStringLiteral("quorvel: unknown option '--faster'; see 'quorvel --help'.\n"));
    EXPECT_TRUE(unknown.out.isEmpty());
}

TEST_F(Package, TheBinariesNameNoTestDoor)
{
    const QStringList doors = {QStringLiteral("QUORVEL_TEST"), QStringLiteral("QUORVEL_CONTROL_SOCKET"),
                               QStringLiteral("QUORVEL_DETECTOR_FRAMES"), QStringLiteral("QUORVEL_DETECTOR_CASCADES")};
    QStringList binaries = {at(QStringLiteral("usr/lib/quorvel/quorvel"))};
    if (QFileInfo::exists(at(QStringLiteral("usr/lib/quorvel/detector/detector"))))
        binaries << at(QStringLiteral("usr/lib/quorvel/detector/detector"));
    for (const QString& binary : binaries) {
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << binary.toStdString();
        const QByteArray bytes = file.readAll();
        for (const QString& door : doors)
            EXPECT_FALSE(bytes.contains(door.toLatin1())) << binary.toStdString() << " names " << door.toStdString();
    }
}

// A student sets the variables a test run uses on the installed program: a
// clock a thousand times faster and a control socket. The session goes on at
// the real rate and nothing listens.
TEST_F(Package, TheEnvironmentOfATestRunChangesNothing)
{
    const TempFolder home;
    QProcessEnvironment environment = offscreen(home.path());
    const QString socket = home.file(QStringLiteral("control"));
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QUORVEL_TEST_CLOCK"), QStringLiteral("%1:1000").arg(startedMs));
    environment.insert(QStringLiteral("QUORVEL_CONTROL_SOCKET"), socket);
    environment.insert(QStringLiteral("QUORVEL_TEST_EXTENSION_PORT"), QStringLiteral("1"));

    // A locked session with 24 minutes left, as the program left it before a restart.
    const QString database = QDir(home.path()).filePath(QStringLiteral("data/Quorvel/quorvel.db"));
    qint64 id = 0;
    {
        Store store(SystemClock::instance());
        store.open(database);
        id = store.startSession(QStringLiteral("Graphs"), QString(), 25, QStringLiteral("exam on Friday"));
        const QDateTime now = QDateTime::currentDateTime();
        store.saveTimer(id, 25, now.addSecs(24 * 60), QString(), std::nullopt, 0);
    }

    QProcess quorvel;
    quorvel.setProcessEnvironment(environment);
    quorvel.start(program(), {});
    ASSERT_TRUE(quorvel.waitForStarted());

    // The program writes a heartbeat when it takes the session up and then
    // every ten seconds of its clock. With a thousand-fold clock the session
    // would have ended before the second one.
    QSqlDatabase peek = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    peek.setDatabaseName(database);
    ASSERT_TRUE(peek.open());
    std::optional<qint64> firstSeenMs;
    std::optional<qint64> lastSeenMs;
    bool ended = false;
    const bool heard = waitUntil(
        [&] {
            QSqlQuery q(peek);
            q.prepare(QStringLiteral("SELECT last_seen_ms, ended_ms FROM sessions WHERE id = ?"));
            q.addBindValue(id);
            if (q.exec() && q.next()) {
                if (!q.value(0).isNull()) {
                    lastSeenMs = q.value(0).toLongLong();
                    if (!firstSeenMs)
                        firstSeenMs = lastSeenMs;
                }
                ended = !q.value(1).isNull();
            }
            return (lastSeenMs && *lastSeenMs != *firstSeenMs) || ended;
        },
        60000);
    const qint64 readMs = QDateTime::currentMSecsSinceEpoch();
    // A locked session keeps a guardian that starts the program again: end
    // every process of the unpacked program until none is left.
    EXPECT_TRUE(waitUntil([&] { return killEveryProcessOf(at(QStringLiteral("usr/lib/quorvel/quorvel"))) == 0; }, 20000));
    quorvel.waitForFinished(10000);
    peek.close();

    EXPECT_FALSE(QFileInfo::exists(socket)) << "a control socket was opened";
    ASSERT_TRUE(heard) << "no second heartbeat in a minute:\n" << quorvel.readAllStandardError().toStdString();
    EXPECT_FALSE(ended) << "the session ended early";
    ASSERT_TRUE(firstSeenMs && lastSeenMs);
    // Ten seconds of the program's clock took ten seconds of the wall clock,
    // and its now is the wall clock's, give or take a moment.
    EXPECT_NEAR(double(*lastSeenMs - *firstSeenMs), 10000.0, 2500.0);
    EXPECT_LE(*lastSeenMs, readMs + 2000);
    EXPECT_GE(*firstSeenMs, startedMs - 2000);
}

// dpkg, into a root of its own (its database there, nothing else), installs
// the add-on where Debian's browsers load it and takes it away with the package.
TEST_F(Package, InstallsTheAddOnForDebiansBrowsersAndRemovingThePackageRemovesIt)
{
    const TempFolder root;
    const QDir at(root.path());
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        ASSERT_TRUE(at.mkpath(QLatin1String(folder)));
    for (const char* file : {"var/lib/dpkg/status", "var/lib/dpkg/available"}) {
        QFile empty(at.filePath(QLatin1String(file)));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const QStringList dpkg{QStringLiteral("--root=") + root.path(), QStringLiteral("--force-depends"),
                           QStringLiteral("--force-script-chrootless")};
    const Finished installed = run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--install"), _deb});
    ASSERT_EQ(installed.exitCode, 0) << installed.out.toStdString() << installed.err.toStdString();

    const QFileInfo chromium(at.filePath(QStringLiteral("usr/share/chromium/extensions/quorvel")));
    EXPECT_TRUE(chromium.isSymLink());
    EXPECT_TRUE(QFileInfo::exists(chromium.filePath() + QStringLiteral("/manifest.json")));
    const QString firefox =
        at.filePath(QStringLiteral("usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/tabs@quorvel.app.xpi"));
    EXPECT_TRUE(QFileInfo(firefox).isFile());

    const Finished removed = run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--remove"), QStringLiteral("quorvel")});
    ASSERT_EQ(removed.exitCode, 0) << removed.out.toStdString() << removed.err.toStdString();
    const QFileInfo chromiumAfter(chromium.filePath());
    EXPECT_FALSE(chromiumAfter.exists() || chromiumAfter.isSymLink());
    EXPECT_FALSE(QFileInfo::exists(firefox));
    EXPECT_FALSE(QFileInfo::exists(at.filePath(QStringLiteral("usr/share/chromium"))));
    EXPECT_FALSE(QFileInfo::exists(at.filePath(QStringLiteral("usr/lib/quorvel"))));
}

TEST_F(Package, LintianFindsNoError)
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    ASSERT_FALSE(lintian.isEmpty()) << "lintian is not installed (scripts/packages.txt lists it)";
    const Finished check = run(lintian, {QStringLiteral("--fail-on"), QStringLiteral("error"), _deb});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

TEST_F(Package, SoftwareCentresAndMenusCanReadIt)
{
    const QString metainfo = at(QStringLiteral("usr/share/metainfo/app.quorvel.Quorvel.metainfo.xml"));
    ASSERT_TRUE(QFileInfo::exists(metainfo));
    const Finished appstream = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString() << appstream.err.toStdString();

    const QString entry = at(QStringLiteral("usr/share/applications/app.quorvel.Quorvel.desktop"));
    const Finished desktop = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString();

    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("usr/share/man/man1/quorvel.1.gz"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("usr/share/doc/quorvel/copyright"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("usr/share/doc/quorvel/changelog.gz"))));
}

} // namespace
