// The real program as a child process: only "Exit" from the tray ends it.
#include "support/temp_folder.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

bool readUntil(QProcess& program, const QByteArray& line, QByteArray& seen)
{
    while (!seen.contains(line)) {
        if (!program.waitForReadyRead(20000))
            return false;
        seen += program.readAllStandardOutput();
    }
    return true;
}

} // namespace

TEST(Program, ExitFromTheTrayOutsideASessionEndsIt)
{
    TempFolder home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(QUORVEL_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted());

    QByteArray seen;
    ASSERT_TRUE(readUntil(program, "splash shown", seen)) << program.readAllStandardError().toStdString();
    program.write("openRequested\n");
    EXPECT_FALSE(program.waitForFinished(500)) << "opening the window is not leaving";

    program.write("exitRequested\n");
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Quorvel/quorvel.db")))) << "its own data folder";
}
