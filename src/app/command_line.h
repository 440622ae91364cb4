#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Quorvel has few options of its own; Qt's (-platform, -style, …) are taken
// out of the arguments by Qt before the rest is read.
enum class CommandLineAction { run, help, version, refuse };

struct CommandLineReading {
    CommandLineAction action = CommandLineAction::run;
    QString problem;  // with refuse: the one line that says what was not understood
};

// Reads the arguments after the program's name. Help and version win over
// anything else on the line, so they work beside Qt's options too.
CommandLineReading readCommandLine(const QStringList& arguments);
QString commandLineHelp();
QString versionLine();

// main's two steps. Each returns the exit code when the program ends there:
// before Qt starts, --help and --version (no display needed); after Qt has
// taken its own options, anything left that is not ours (exit code 2).
std::optional<int> earlyCommandLineAnswer(int argc, char** argv);
std::optional<int> refuseUnknownArguments(int argc, char** argv);
