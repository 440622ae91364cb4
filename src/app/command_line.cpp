#include "app/command_line.h"

#include "build_settings.h"

#include <cstdio>

namespace {

// Qt's options as QGuiApplication, its X11 platform and QApplication take
// them (one dash or two): those that take the next argument as their value,
// which may also follow a "=", and those that stand alone.
const QStringList qtOptionsWithValue{
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
    QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("icon"), QStringLiteral("name"),
    QStringLiteral("visual"), QStringLiteral("style"), QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger"), QStringLiteral("dialogs"),
};
const QStringList qtFlags{
    QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
    QStringLiteral("sync"), QStringLiteral("nograb"), QStringLiteral("dograb"),
};

// The option's name without its dashes and value, or empty for no option of Qt's.
QString qtOptionName(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.left(name.indexOf(QLatin1Char('=')));
    return qtOptionsWithValue.contains(name) || qtFlags.contains(name) ? name : QString();
}

// Takes Qt's options out of `arguments`, keeping the values of -platform and -display.
QStringList withoutQtOptions(const QStringList& arguments, CommandLineReading& reading)
{
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString name = qtOptionName(argument);
        if (name.isEmpty()) {
            ours << argument;
            continue;
        }
        if (!qtOptionsWithValue.contains(name))
            continue;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        QString value;
        if (equals >= 0)
            value = argument.mid(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        if (name == QLatin1String("platform"))
            reading.platform = value;
        else if (name == QLatin1String("display"))
            reading.display = value;
    }
    return ours;
}

} // namespace

QStringList argumentsAfterName(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLineReading readCommandLine(const QStringList& arguments)
{
    CommandLineReading reading;
    const QStringList ours = withoutQtOptions(arguments, reading);
    if (ours.contains(QStringLiteral("-h")) || ours.contains(QStringLiteral("--help"))) {
        reading.action = CommandLineAction::help;
    } else if (ours.contains(QStringLiteral("-v")) || ours.contains(QStringLiteral("--version"))) {
        reading.action = CommandLineAction::version;
    } else if (!ours.isEmpty()) {
        const QString& first = ours.first();
        const QString what =
            first.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option") : QStringLiteral("unexpected argument");
        reading.action = CommandLineAction::refuse;
        reading.problem = QStringLiteral("quorvel: %1 '%2'; see 'quorvel --help'.").arg(what, first);
    }
    return reading;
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

std::optional<int> earlyCommandLineAnswer(const CommandLineReading& reading)
{
    switch (reading.action) {
    case CommandLineAction::help:
        std::fputs(qPrintable(commandLineHelp()), stdout);
        return 0;
    case CommandLineAction::version:
        std::printf("%s\n", qPrintable(versionLine()));
        return 0;
    case CommandLineAction::refuse:
        std::fprintf(stderr, "%s\n", qPrintable(reading.problem));
        return 2;
    case CommandLineAction::run:
        break;
    }
    return std::nullopt;
}
