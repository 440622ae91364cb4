/*
 * Turns command words into host signals and writes report lines to standard output; a word it does
 * not know is ignored.
 */
#include "app/test_console.h"

#include "app/native_host.h"

#include <cstdio>

void TestConsole::say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Standard output into a pipe is buffered in blocks, so a waiting test would not see the line
    // without this.
    std::fflush(stdout);
}

void TestConsole::_run(const QString& command)
{
    if (command == QLatin1String("exitRequested"))
        emit _host.exitRequested();
    else if (command == QLatin1String("openRequested"))
        emit _host.openRequested();
    else if (command == QLatin1String("objectives"))
        emit _host.objectivesRequested();
    else if (command == QLatin1String("pause"))
        emit _host.pauseRequested();
}
