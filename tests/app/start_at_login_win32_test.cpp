// The login entry on Windows: a value under the user's Run key, read back
// with the system's own reg.exe and started the way the shell starts it, as
// one command line.
#include "app/start_at_login.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString runKey = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// What reg.exe says the value holds, or an empty text when there is none.
QString runValue()
{
    QProcess reg;
    reg.start(QStringLiteral("reg"), {QStringLiteral("query"), runKey, QStringLiteral("/v"), QStringLiteral("Quorvel")});
    if (!reg.waitForFinished(20000) || reg.exitCode() != 0)
        return {};
    const QString printed = QString::fromLocal8Bit(reg.readAllStandardOutput());
    const qsizetype type = printed.indexOf(QStringLiteral("REG_SZ"));
    return type < 0 ? QString() : printed.mid(type + 6).trimmed();
}

// A copy of this very test program stands in for the program: started with
// --gtest_list_tests it prints its cases and leaves.
QString standIn(const TempFolder& tmp, const QString& folderName)
{
    const QString folder = tmp.file(folderName);
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("quorvel.exe"));
    QFile::copy(QCoreApplication::applicationFilePath(), program);
    return program;
}

} // namespace

TEST(StartAtLoginOnWindows, TheRunValueStartsTheProgramWhateverItsFolderIsCalled)
{
    TempFolder tmp;
    for (const QString& name : {QStringLiteral("plain"), QStringLiteral("with spaces"),
                                QStringLiteral("semi;colon & amp (paren) 'single'")}) {
        const QString program = standIn(tmp, name);
        startAtLogin(program);
        const QString value = runValue();
        ASSERT_EQ(value, QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(program))) << name.toStdString();

        QProcess started;
        started.startCommand(value + QStringLiteral(" --gtest_list_tests"));
        ASSERT_TRUE(started.waitForFinished(30000)) << name.toStdString();
        EXPECT_TRUE(started.readAllStandardOutput().contains("StartAtLoginOnWindows.")) << name.toStdString();
    }
    stopStartingAtLogin();
}

TEST(StartAtLoginOnWindows, StoppingRemovesTheValueAndIsQuietWhenThereIsNone)
{
    TempFolder tmp;
    LogCapture log;
    startAtLogin(standIn(tmp, QStringLiteral("plain")));
    ASSERT_FALSE(runValue().isEmpty());
    stopStartingAtLogin();
    EXPECT_TRUE(runValue().isEmpty());
    stopStartingAtLogin();
    EXPECT_TRUE(log.lines().isEmpty());
}
