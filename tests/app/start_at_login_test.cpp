// The login entry that brings a locked session back, read by a real desktop
// entry launcher and checker.
#include "app/start_at_login.h"

#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Points the configuration folder at a temporary one for each test, so the login entry of the user
// running the tests is left alone, and puts the earlier value back afterwards.
class StartAtLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        _previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_tmp.file(QStringLiteral("config"))));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", _previous); }

    // The path follows from XDG_CONFIG_HOME as set in SetUp(): autostart entries live in its
    // "autostart" folder.
    QString entry() const { return _tmp.file(QStringLiteral("config/autostart/quorvel.desktop")); }

    // A stand-in program that writes the path it was started as.
    QString standIn(const QString& folderName) const
    {
        const QString folder = _tmp.file(folderName);
        QDir().mkpath(folder);
        const QString program = QDir(folder).filePath(QStringLiteral("quorvel"));
        QFile script(program);
        script.open(QIODevice::WriteOnly);
        // The script writes "$0" to a file named "started" beside itself. Each folder gets its own
        // file, so one name's result can't be taken for another's.
        script.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$(dirname \"$0\")/started\"\n");
        script.close();
        // Without the execute permission the launcher couldn't run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    TempFolder _tmp;
    QByteArray _previous;
};

} // namespace

// Whatever the program's folder is called, the desktop starts exactly it.
TEST_F(StartAtLogin, TheEntryStartsTheProgramWhateverItsFolderIsCalled)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_SKIP() << "needs gio (libglib2.0-bin) and desktop-file-validate (desktop-file-utils)";
    // These names hold characters with a meaning in desktop entries or in a shell, such as quotes,
    // "$", backslash and ";". Wrong escaping would make the launch fail or start another path.
    for (const QString& name : {QStringLiteral("plain"), QStringLiteral("with spaces"),
                                QStringLiteral("quote \" dollar $HOME tick ` back \\ slash"),
                                QStringLiteral("semi;colon & amp | pipe 'single' (paren) *star")}) {
        const QString program = standIn(name);
        startAtLogin(program);
        ASSERT_TRUE(QFile::exists(entry())) << name.toStdString();
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry()});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << name.toStdString() << validate.readAll().toStdString();

        QProcess launch;
        launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry()});
        ASSERT_TRUE(launch.waitForFinished(10000));
        EXPECT_EQ(launch.exitCode(), 0) << name.toStdString() << launch.readAllStandardError().toStdString();
        QFile started(QDir(QFileInfo(program).absolutePath()).filePath(QStringLiteral("started")));
        // The program may still be running when gio returns, so its file is polled for. The size
        // is checked too, because the shell creates the file before printf fills it.
        ASSERT_TRUE(waitUntil([&] { return started.exists() && started.size() > 0; })) << name.toStdString();
        ASSERT_TRUE(started.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(started.readAll()), program);
    }
}

// systemd's autostart generator, which GNOME and KDE log in through: it turns
// each entry it accepts into a unit and says on stderr why it skips one.
struct AutostartRun {
    bool unitMade = false;
    QString said;
};

AutostartRun runAutostartGenerator(const QString& generator, const QString& config, const QString& units)
{
    QDir(units).removeRecursively();
    QDir().mkpath(units);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), QDir(config).filePath(QStringLiteral("none")));
    environment.insert(QStringLiteral("SYSTEMD_LOG_LEVEL"), QStringLiteral("debug"));
    run.setProcessEnvironment(environment);
    run.start(generator, {units, units, units});
    run.waitForFinished(10000);
    return {QFile::exists(QDir(units).filePath(QStringLiteral("app-quorvel@autostart.service"))),
            QString::fromUtf8(run.readAllStandardError())};
}

// Uninstalled during a locked session: at the next login the desktop skips
// the entry because the program it tries is gone, whatever its folder was called.
TEST_F(StartAtLogin, TheDesktopSkipsTheEntryOnceTheProgramIsGone)
{
    const QString generator = QStringLiteral("/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator");
    if (!QFileInfo(generator).isExecutable())
        GTEST_SKIP() << "needs systemd's xdg autostart generator (systemd)";
    const QString config = _tmp.file(QStringLiteral("config"));
    const QString units = _tmp.file(QStringLiteral("units"));
    for (const QString& name : {QStringLiteral("plain"), QStringLiteral("with spaces"),
                                // systemd's generator cannot read an escaped backslash in Exec: the test above has that name.
                                QStringLiteral("quote \" dollar $HOME tick `"),
                                QStringLiteral("semi;colon & amp | pipe 'single' (paren) *star")}) {
        const QString program = standIn(name);
        startAtLogin(program);
        const AutostartRun installed = runAutostartGenerator(generator, config, units);
        EXPECT_TRUE(installed.unitMade) << name.toStdString() << installed.said.toStdString();

        QFile::remove(program);
        const AutostartRun gone = runAutostartGenerator(generator, config, units);
        EXPECT_FALSE(gone.unitMade) << name.toStdString();
        EXPECT_TRUE(gone.said.contains(QStringLiteral("could not find TryExec= binary ") + program))
            << name.toStdString() << gone.said.toStdString();
    }
}

TEST_F(StartAtLogin, StoppingRemovesTheEntryAndIsQuietWhenThereIsNone)
{
    LogCapture log;
    startAtLogin(standIn(QStringLiteral("plain")));
    ASSERT_TRUE(QFile::exists(entry()));
    stopStartingAtLogin();
    EXPECT_FALSE(QFile::exists(entry()));
    // The entry is already gone, and this second call must not log anything.
    stopStartingAtLogin();
    EXPECT_TRUE(log.lines().isEmpty());
}

// A folder that cannot hold the entry costs one console line, nothing more.
TEST_F(StartAtLogin, AnEntryThatCannotBeWrittenIsOneConsoleLine)
{
    LogCapture log;
    // A folder at the entry's own path keeps a file from being written there.
    QDir().mkpath(entry());
    startAtLogin(standIn(QStringLiteral("plain")));
    // Stops the test on a wrong count, as first() below needs a line to read.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[Autostart] could not write "))) << log.lines().first().toStdString();
}
