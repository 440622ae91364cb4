#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    QStringList arguments;
    CommandLineAction action;
    // Empty unless the action is refuse.
    QString problem;
};

TEST(CommandLine, ReadsItsOwnOptionsAndRefusesTheRest)
{
    const Case cases[] = {
        {{}, CommandLineAction::run, {}},
        {{QStringLiteral("--help")}, CommandLineAction::help, {}},
        {{QStringLiteral("-h")}, CommandLineAction::help, {}},
        {{QStringLiteral("--version")}, CommandLineAction::version, {}},
        {{QStringLiteral("-v")}, CommandLineAction::version, {}},
        // Before Qt has taken its options out, help and version still answer.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")}, CommandLineAction::version, {}},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, CommandLineAction::help, {}},
        {{QStringLiteral("--faster")}, CommandLineAction::refuse,
         QStringLiteral("quorvel: unknown option '--faster'; see 'quorvel --help'.")},
        {{QStringLiteral("notes.txt"), QStringLiteral("--x")}, CommandLineAction::refuse,
         QStringLiteral("quorvel: unexpected argument 'notes.txt'; see 'quorvel --help'.")},
        {{QStringLiteral("--Version")}, CommandLineAction::refuse,
         QStringLiteral("quorvel: unknown option '--Version'; see 'quorvel --help'.")},
        // Qt's options, with their values, are Qt's, however they are written.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--style=fusion"),
          QStringLiteral("-reverse"), QStringLiteral("--display"), QStringLiteral(":3")},
         CommandLineAction::run, {}},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--bogus")}, CommandLineAction::refuse,
         QStringLiteral("quorvel: unknown option '--bogus'; see 'quorvel --help'.")},
        {{QStringLiteral("--platform"), QStringLiteral("xcb"), QStringLiteral("notes.txt")}, CommandLineAction::refuse,
         QStringLiteral("quorvel: unexpected argument 'notes.txt'; see 'quorvel --help'.")},
    };
    for (const Case& c : cases) {
        const CommandLineReading reading = readCommandLine(c.arguments);
        EXPECT_EQ(reading.action, c.action) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(reading.problem, c.problem) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CommandLine, KeepsThePlatformAndDisplayQtWasGivenForTheDisplayCheck)
{
    const CommandLineReading spaced = readCommandLine(
        {QStringLiteral("-platform"), QStringLiteral("wayland"), QStringLiteral("-display"), QStringLiteral(":5")});
    EXPECT_EQ(spaced.platform, QStringLiteral("wayland"));
    EXPECT_EQ(spaced.display, QStringLiteral(":5"));
    const CommandLineReading joined = readCommandLine({QStringLiteral("--platform=offscreen")});
    EXPECT_EQ(joined.platform, QStringLiteral("offscreen"));
    EXPECT_TRUE(joined.display.isEmpty());
}

TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes)
{
    const QString help = commandLineHelp();
    for (const char* text : {"-h, --help", "-v, --version", "-platform", "2 when the command line"})
        EXPECT_TRUE(help.contains(QLatin1String(text))) << text;
}

} // namespace
