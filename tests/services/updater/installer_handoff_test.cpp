#include "services/updater/installer_handoff.h"

#include "support/event_loop.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records the exit the hand-off asks for, and when.
struct ExitRecord {
    std::optional<int> code;
    qint64 afterMs = -1;
};

class HandoffTest : public ::testing::Test {
protected:
    InstallerHandoff::EndProgram recordExit()
    {
        clock.start();
        return [record = exit, started = clock](int code) {
            record->code = code;
            record->afterMs = started.elapsed();
        };
    }

    TempFolder folder;
    std::shared_ptr<ExitRecord> exit = std::make_shared<ExitRecord>();
    QElapsedTimer clock;
};

TEST_F(HandoffTest, MissingInstallerIsReportedAndNothingStarts)
{
    bool started = false;
    const InstallerHandoff handoff([&](const QString&, const QStringList&) { return started = true; }, recordExit());
    EXPECT_EQ(handoff.run(folder.file(QStringLiteral("gone.exe"))), QStringLiteral("The installer went missing."));
    EXPECT_EQ(handoff.run(folder.path()), QStringLiteral("The installer went missing."));
    EXPECT_FALSE(started);
    EXPECT_FALSE(waitUntil([&] { return exit->code.has_value(); }, 1200));
}

TEST_F(HandoffTest, InstallerThatCannotStartIsReportedAndTheProgramGoesOn)
{
    // Real start: bytes that are no program, even once they may be executed.
    const QString file = folder.file(QStringLiteral("broken.exe"));
    writeFile(file, QByteArray("\x7f" "ELF not really", 15));
    const InstallerHandoff handoff(InstallerHandoff::startDetachedProgram, recordExit());
    EXPECT_EQ(handoff.run(file), QStringLiteral("Your computer would not start the installer."));
    EXPECT_FALSE(waitUntil([&] { return exit->code.has_value(); }, 1200));
}

TEST_F(HandoffTest, StartedInstallerEndsTheProgramWithCode0AfterTheDelay)
{
    const QString file = folder.file(QStringLiteral("setup.exe"));
    writeFile(file, "installer");
    QString program;
    QStringList arguments{QStringLiteral("unset")};
    const InstallerHandoff handoff(
        [&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        },
        recordExit());
    EXPECT_EQ(handoff.run(file), std::nullopt);
    EXPECT_EQ(program, file);
    EXPECT_TRUE(arguments.isEmpty());
    EXPECT_FALSE(exit->code.has_value());
    ASSERT_TRUE(waitUntil([&] { return exit->code.has_value(); }, 5000));
    EXPECT_EQ(exit->code, 0);
    EXPECT_GE(exit->afterMs, 900);
}

TEST_F(HandoffTest, DownloadedInstallerRunsDetachedAsARealProgram)
{
    // A fresh download has no execute permission; the hand-off grants it.
    const QString marker = folder.file(QStringLiteral("ran"));
    const QString file = folder.file(QStringLiteral("setup.sh"));
    writeFile(file, ("#!/bin/sh\necho \"$#\" > '" + marker + "'\n").toUtf8());
    ASSERT_FALSE(QFileInfo(file).isExecutable());
    const InstallerHandoff handoff(InstallerHandoff::startDetachedProgram, recordExit());
    EXPECT_EQ(handoff.run(file), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker) && QFileInfo(marker).size() > 0; }, 5000));
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), "0");  // no arguments
    EXPECT_TRUE(waitUntil([&] { return exit->code == 0; }, 5000));
}

}  // namespace
