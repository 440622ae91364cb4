#include "app/single_instance.h"
#include "support/event_loop.h"
#include "support/process_control.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A child process claiming a data folder exactly as the program's start does.
class Claimant {
public:
    Claimant(const QString& dataFolder, const QString& socketFolder)
    {
        _process.setProgram(QStringLiteral(SINGLE_INSTANCE_CHILD));
        _process.setArguments({dataFolder, socketFolder});
        _process.start();
    }
    ~Claimant()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }

    // The next line the child prints, or empty after the time-out.
    QString nextLine(int timeoutMs = 5000)
    {
        waitUntil([&] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; }, timeoutMs);
        if (!_process.canReadLine())
            return {};
        return QString::fromUtf8(_process.readLine()).trimmed();
    }
    int exitCode(int timeoutMs = 5000)
    {
        waitUntil([&] { return _process.state() == QProcess::NotRunning; }, timeoutMs);
        return _process.state() == QProcess::NotRunning ? _process.exitCode() : -1;
    }
    qint64 pid() const { return _process.processId(); }
    void closeInput() { _process.closeWriteChannel(); }
    QProcess& process() { return _process; }

private:
    QProcess _process;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    QString data() const { return _data.path(); }
    QString sockets() const { return _sockets.path(); }
    TempFolder _data;
    TempFolder _sockets;
};

} // namespace

TEST_F(SingleInstanceTest, ASecondStartShowsTheFirstAndLeavesWithSuccess)
{
    Claimant first(data(), sockets());
    ASSERT_EQ(first.nextLine(), QStringLiteral("first"));

    Claimant second(data(), sockets());
    EXPECT_EQ(second.nextLine(), QStringLiteral("another"));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.nextLine(), QStringLiteral("show"));

    // The first stays in charge after answering, and answers again.
    Claimant third(data(), sockets());
    EXPECT_EQ(third.nextLine(), QStringLiteral("another"));
    EXPECT_EQ(first.nextLine(), QStringLiteral("show"));
}

TEST_F(SingleInstanceTest, SeparateDataFoldersRunSideBySide)
{
    TempFolder otherData;
    Claimant first(data(), sockets());
    Claimant other(otherData.path(), sockets());
    EXPECT_EQ(first.nextLine(), QStringLiteral("first"));
    EXPECT_EQ(other.nextLine(), QStringLiteral("first"));
}

TEST_F(SingleInstanceTest, AKilledHolderDoesNotKeepTheFolderLocked)
{
    {
        Claimant crashed(data(), sockets());
        ASSERT_EQ(crashed.nextLine(), QStringLiteral("first"));
        killProcess(crashed.pid());
        crashed.exitCode();
    }
    // The dead run's lock file and socket are both still there.
    ASSERT_TRUE(QFile::exists(SingleInstance::lockPathFor(data(), sockets())));
    Claimant next(data(), sockets());
    EXPECT_EQ(next.nextLine(), QStringLiteral("first"));
    Claimant after(data(), sockets());
    EXPECT_EQ(after.nextLine(), QStringLiteral("another"));
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerStillKeepsTheDatabase)
{
    Claimant frozen(data(), sockets());
    ASSERT_EQ(frozen.nextLine(), QStringLiteral("first"));
    freezeProcess(frozen.pid());
    Claimant second(data(), sockets());
    EXPECT_EQ(second.nextLine(), QStringLiteral("failed"));
    EXPECT_EQ(second.exitCode(), 1);
    thawProcess(frozen.pid());
}

TEST_F(SingleInstanceTest, OnlyTheShowRequestIsUnderstood)
{
    Claimant first(data(), sockets());
    ASSERT_EQ(first.nextLine(), QStringLiteral("first"));
    const QString path = SingleInstance(data(), sockets()).socketPath();
    for (const QByteArray& junk : {QByteArrayLiteral("quit\n"), QByteArray(4096, 'x'), QByteArrayLiteral("show")}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(junk);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    EXPECT_EQ(first.nextLine(800), QString());
    first.closeInput();
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(SingleInstanceFolder, TheSocketGoesToAPrivateRuntimeFolderOnly)
{
    TempFolder data;
    TempFolder runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(SingleInstance::defaultSocketFolder(data.path()), runtime.path());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther |
                                              QFileDevice::ExeOther);
    EXPECT_EQ(SingleInstance::defaultSocketFolder(data.path()), data.path());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::defaultSocketFolder(data.path()), data.path());
    if (!saved.isEmpty())
        qputenv("XDG_RUNTIME_DIR", saved);
}
