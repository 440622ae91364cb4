// What the trackers of a Linux desktop read of a process, checked against
// real processes whose program the test put in place itself.
#include "services/monitor/window_tracker_process_linux.h"

#include "support/qt_print.h"
#include "support/renamed_program.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>

namespace {

struct Named {
    const char* fileName;
    // What the guard matches: the file name, lowercased.
    const char* process;
    // The kernel keeps 15 characters of a name.
    const char* command;
};

void PrintTo(const Named& named, std::ostream* out)
{
    *out << '"' << named.fileName << '"';
}

class ProcessFactsTest : public ::testing::TestWithParam<Named> {};

TEST_P(ProcessFactsTest, RunningProcessIsNamedByItsProgramFile)
{
    const Named named = GetParam();
    RenamedProgram program(QString::fromUtf8(named.fileName));
    ASSERT_TRUE(program.running());
    ASSERT_FALSE(program.path().isEmpty());

    EXPECT_EQ(processProgramPath(program.pid()), program.path());
    const ProcessProgram seen = processProgram(program.pid());
    EXPECT_EQ(seen.path, program.path());
    EXPECT_EQ(seen.process, QString::fromUtf8(named.process));
    EXPECT_EQ(processCommandName(program.pid()), QString::fromUtf8(named.command));

    // Spaces and parentheses in the name do not shift the fields after it.
    const std::optional<unsigned long long> started = processStartTime(program.pid());
    const std::optional<unsigned long long> testStarted = processStartTime(getpid());
    ASSERT_TRUE(started.has_value());
    ASSERT_TRUE(testStarted.has_value());
    EXPECT_GE(*started, *testStarted) << "the program was started by this test";
}

INSTANTIATE_TEST_SUITE_P(Names, ProcessFactsTest,
                         ::testing::Values(Named{"Sleeper", "sleeper", "Sleeper"},
                                           Named{"Long Program Name Here", "long program name here", "Long Program Na"},
                                           Named{"odd) (name) 1 2 3", "odd) (name) 1 2 3", "odd) (name) 1 2"}));

TEST(ProcessFacts, ProgramReplacedOnDiskIsStillThatProgram)
{
    RenamedProgram program(QStringLiteral("upgraded"));
    ASSERT_TRUE(program.running());
    ASSERT_TRUE(QFile::remove(program.path()));

    EXPECT_EQ(processProgramPath(program.pid()), program.path());
    EXPECT_EQ(processProgram(program.pid()).process, QStringLiteral("upgraded"));
}

TEST(ProcessFacts, NoProcessHasNoFacts)
{
    RenamedProgram ended(QStringLiteral("ended"));
    ASSERT_TRUE(ended.running());
    ended.end();

    for (const qint64 pid : {ended.pid(), qint64{0}, qint64{-1}}) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(processProgramPath(pid), QString());
        const ProcessProgram seen = processProgram(pid);
        EXPECT_EQ(seen.path, QString());
        EXPECT_EQ(seen.process, QString());
        EXPECT_EQ(processCommandName(pid), QString());
        EXPECT_EQ(processStartTime(pid), std::nullopt);
    }
}

} // namespace
