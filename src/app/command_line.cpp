/*
 * Sorts the arguments into one of four actions, for two callers on either side of Qt's start. Both
 * read the line in the same way but act on different results: the early one prints help or the
 * version, the later one turns a refusal into an error line and an exit code.
 */
#include "app/command_line.h"

#include "build_settings.h"

#include <cstdio>

namespace {

QStringList argumentsAfterName(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

CommandLineReading readCommandLine(const QStringList& arguments)
{
    // Help is looked for before the version, so "-v -h" gives help.
    if (arguments.contains(QStringLiteral("-h")) || arguments.contains(QStringLiteral("--help")))
        return {CommandLineAction::help, {}};
    if (arguments.contains(QStringLiteral("-v")) || arguments.contains(QStringLiteral("--version")))
        return {CommandLineAction::version, {}};
    if (arguments.isEmpty())
        return {};
    // Only the first argument is reported: "foo --bar" is refused as unexpected argument 'foo',
    // and --bar goes unmentioned.
    const QString& first = arguments.first();
    const QString what = first.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option") : QStringLiteral("unexpected argument");
    return {CommandLineAction::refuse,
            QStringLiteral("quorvel: %1 '%2'; see 'quorvel --help'.").arg(what, first)};
}

QString versionLine()
{
    return QStringLiteral("Quorvel %1").arg(QLatin1String(build_settings::appVersion));
}

QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: quorvel [options]\n"
        "Study sessions that keep distractions closed until the clock runs out.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help and exit.\n"
        "  -v, --version  Show the version and exit.\n"
        "\n"
        "Qt's own options, such as -platform NAME or -style NAME, are accepted too.\n"
        "Starting Quorvel while it runs brings its window to the front.\n"
        "\n"
        "Exit status: 0 when Quorvel ended normally, 1 when it could not start,\n"
        "2 when the command line was not understood.\n");
}

std::optional<int> earlyCommandLineAnswer(int argc, char** argv)
{
    switch (readCommandLine(argumentsAfterName(argc, argv)).action) {
    case CommandLineAction::help:
        std::fputs(qPrintable(commandLineHelp()), stdout);
        return 0;
    case CommandLineAction::version:
        std::printf("%s\n", qPrintable(versionLine()));
        return 0;
    // A refusal is not final yet: before Qt has taken its options, "-style NAME" reads as an
    // unknown option too.
    case CommandLineAction::run:
    case CommandLineAction::refuse:
        break;
    }
    return std::nullopt;
}

// Needs argc and argv as Qt's application object leaves them; called before that, it would refuse
// Qt's own options.
std::optional<int> refuseUnknownArguments(int argc, char** argv)
{
    const CommandLineReading reading = readCommandLine(argumentsAfterName(argc, argv));
    if (reading.action != CommandLineAction::refuse)
        return std::nullopt;
    std::fprintf(stderr, "%s\n", qPrintable(reading.problem));
    return 2;
}
