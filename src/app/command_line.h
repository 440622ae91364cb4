#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Quorvel has few options of its own; Qt's (-platform, -style, …) are
// accepted beside them and left to Qt.
enum class CommandLineAction { run, help, version, refuse };

struct CommandLineReading {
    CommandLineAction action = CommandLineAction::run;
    QString problem;   // with refuse: the one line that says what was not understood
    QString platform;  // Qt's -platform, when given
    QString display;   // Qt's -display, when given
};

// Reads the arguments after the program's name, Qt's options taken out the
// way Qt itself takes them. Help and version win over anything else on the
// line, so they work beside Qt's options too.
CommandLineReading readCommandLine(const QStringList& arguments);
QString commandLineHelp();
QString versionLine();

// Everything after the program's name, as the arguments main was given.
QStringList argumentsAfterName(int argc, char** argv);

// Before Qt starts (so before it looks for a display): --help and --version
// answer (exit code 0), anything not understood is one line (exit code 2).
// Returns the exit code when the program ends there.
std::optional<int> earlyCommandLineAnswer(const CommandLineReading& reading);
