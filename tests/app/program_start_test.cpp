// Starts of the real program that must not go on: a data folder it cannot
// write, a database that is not one, a disk that is full. Each says why on
// the console, leaves with a failure code instead of aborting, and leaves the
// files as they were.
#include "core/clock.h"
#include "data/store.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user "nobody": a root test run takes it on to meet permissions at all.
constexpr uid_t nobody = 65534;

struct Limits {
    bool asNobody = false;
    // Bytes a file may grow to; a larger write fails as on a full disk.
    rlim_t fileSize = RLIM_INFINITY;
};

struct Outcome {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString console;
};

Outcome startProgram(const QString& dataHome, const Limits& limits)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(dataHome).filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([limits] {
        if (limits.fileSize != RLIM_INFINITY) {
            // Writes past the limit then fail with an error instead of a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limits.fileSize, limits.fileSize};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        if (limits.asNobody && geteuid() == 0) {
            if (setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(125);
        }
    });
    QString executable = QStringLiteral(QUORVEL_PROGRAM);
    if (limits.asNobody && geteuid() == 0) {
        // The build may sit in a folder only its owner can enter.
        executable = QDir(dataHome).filePath(QStringLiteral("quorvel-program"));
        QFile::copy(QStringLiteral(QUORVEL_PROGRAM), executable);
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    }
    program.start(executable, {});
    Outcome outcome;
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return outcome;
    }
    outcome.exitCode = program.exitCode();
    outcome.status = program.exitStatus();
    outcome.console = QString::fromUtf8(program.readAllStandardError());
    return outcome;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real database as an earlier run left it.
void writeRealDatabase(const QString& path)
{
    Store store(SystemClock::instance());
    store.open(path);
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

struct BadStart {
    const char* name;
    std::function<void(const QString& folder, const QString& database)> prepare;
    Limits limits;
    const char* said;

    friend void PrintTo(const BadStart& start, std::ostream* out) { *out << start.name; }
};

class RefusedStart : public ::testing::TestWithParam<BadStart> {};

} // namespace

TEST_P(RefusedStart, SaysWhyExitsWithOneAndLeavesTheFilesAsTheyWere)
{
    const BadStart& start = GetParam();
    TempFolder home;
    // Whoever the program runs as must reach the folder to be refused by it.
    ASSERT_EQ(chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Quorvel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString database = QDir(folder).filePath(QStringLiteral("quorvel.db"));
    start.prepare(folder, database);
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QByteArray databaseBefore = contentsOf(database);

    const Outcome outcome = startProgram(home.path(), start.limits);

    EXPECT_EQ(outcome.status, QProcess::NormalExit) << outcome.console.toStdString();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console.toStdString();
    EXPECT_TRUE(outcome.console.contains(QString::fromUtf8(start.said))) << outcome.console.toStdString();
    EXPECT_EQ(contentsOf(database), databaseBefore);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    chmod(QFile::encodeName(folder).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Program, RefusedStart,
    ::testing::Values(
        BadStart{"NotADatabase",
                 [](const QString&, const QString& database) {
                     writeText(database, QByteArray("This is my thesis draft, not a database.\n").repeated(200));
                 },
                 {},
                 "cannot open its database"},
        BadStart{"ReadOnlyFolder",
                 [](const QString& folder, const QString& database) {
                     writeRealDatabase(database);
                     chmod(QFile::encodeName(database).constData(), 0444);
                     chmod(QFile::encodeName(folder).constData(), 0555);
                 },
                 {.asNobody = true},
                 "no permission to write in the folder"},
        BadStart{"DiskFullBeforeTheLock", [](const QString&, const QString&) {}, {.fileSize = 0},
                 "the disk may be full"},
        BadStart{"DiskFullForTheDatabase", [](const QString&, const QString&) {}, {.fileSize = 1024},
                 "cannot open its database"}),
    [](const ::testing::TestParamInfo<BadStart>& entry) { return std::string(entry.param.name); });

namespace {

// A display number no X server of this machine answers on.
QString unansweredDisplay()
{
    int number = 4000 + int(getpid() % 1000);
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

struct DisplaylessStart {
    const char* name;
    QStringList arguments;
    // Variables for the start; the rest of the desktop's are taken away.
    std::function<QProcessEnvironment()> environment;
    int exitCode;
    // The whole of what the program writes on stderr; %1 is the display given.
    const char* said;

    friend void PrintTo(const DisplaylessStart& start, std::ostream* out) { *out << start.name; }
};

QProcessEnvironment only(std::initializer_list<std::pair<QString, QString>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    return environment;
}

QString givenDisplay(const QProcessEnvironment& environment)
{
    return environment.value(QStringLiteral("DISPLAY"), environment.value(QStringLiteral("WAYLAND_DISPLAY")));
}

class StartWithoutDisplay : public ::testing::TestWithParam<DisplaylessStart> {};

} // namespace

// Started where no window can be shown, or with an option it does not know,
// the program says so in one line of its own and leaves with the manual
// page's exit code; nothing of Qt's own advice reaches the user, and the data
// folder stays untouched.
TEST_P(StartWithoutDisplay, SaysOneLineOfItsOwnAndExits)
{
    const DisplaylessStart& start = GetParam();
    TempFolder home;
    const QString runtime = home.file(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QProcessEnvironment environment = start.environment();
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVEL_PROGRAM), start.arguments);
    ASSERT_TRUE(program.waitForFinished(30000));

    const QString expected = QString::fromUtf8(start.said).arg(givenDisplay(environment)) + QLatin1Char('\n');
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), start.exitCode);
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), expected);
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("data/Quorvel/quorvel.db"))));
}

INSTANTIATE_TEST_SUITE_P(
    Program, StartWithoutDisplay,
    ::testing::Values(
        DisplaylessStart{"NoDisplay", {}, [] { return only({}); }, 1,
                         "Quorvel cannot start: there is no display to show its window on "
                         "(DISPLAY and WAYLAND_DISPLAY are not set)."},
        DisplaylessStart{"X11AskedForWithoutDisplay", {QStringLiteral("-platform"), QStringLiteral("xcb")},
                         [] { return only({{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7")}}); }, 1,
                         "Quorvel cannot start: there is no display to show its window on "
                         "(DISPLAY and WAYLAND_DISPLAY are not set)."},
        DisplaylessStart{"UnknownOptionWithoutDisplay", {QStringLiteral("--bogus")}, [] { return only({}); }, 2,
                         "quorvel: unknown option '--bogus'; see 'quorvel --help'."},
        DisplaylessStart{"UnknownOptionAfterQtsOwn",
                         {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--reverse"),
                          QStringLiteral("--bogus")},
                         [] { return only({}); }, 2, "quorvel: unknown option '--bogus'; see 'quorvel --help'."},
        DisplaylessStart{"X11DisplayThatDoesNotAnswer", {},
                         [] { return only({{QStringLiteral("DISPLAY"), unansweredDisplay()}}); }, 1,
                         "Quorvel cannot start: the display could not be opened (DISPLAY=%1)."},
        DisplaylessStart{"WaylandDisplayThatDoesNotAnswer", {},
                         [] {
                             return only({{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-gone")},
                                          {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")}});
                         },
                         1, "Quorvel cannot start: the display could not be opened (WAYLAND_DISPLAY=%1)."}),
    [](const ::testing::TestParamInfo<DisplaylessStart>& entry) { return std::string(entry.param.name); });
