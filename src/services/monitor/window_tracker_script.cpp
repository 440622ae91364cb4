#include "services/monitor/window_tracker_script.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// How one family of interpreters spells its command line.
struct Family {
    // Options followed by a value that is not the script.
    QStringList valued;
    // Options whose value is code given inline: the option names it.
    QStringList inlineCode;
    // Options whose value names a module or an archive to run.
    QStringList runs;
    // Options whose value says where a main class comes from.
    QStringList searchPath;
};

const Family* familyOf(const QString& program)
{
    static const Family python{{QStringLiteral("-W"), QStringLiteral("-X"), QStringLiteral("-Q")},
                               {QStringLiteral("-c")},
                               {QStringLiteral("-m")},
                               {}};
    static const Family java{{QStringLiteral("--add-modules"), QStringLiteral("-p"), QStringLiteral("--module-path")},
                             {},
                             {QStringLiteral("-jar"), QStringLiteral("-m"), QStringLiteral("--module")},
                             {QStringLiteral("-cp"), QStringLiteral("-classpath"), QStringLiteral("--class-path")}};
    static const Family node{{QStringLiteral("-r"), QStringLiteral("--require"), QStringLiteral("--loader"),
                              QStringLiteral("--import")},
                             {QStringLiteral("-e"), QStringLiteral("--eval"), QStringLiteral("-p"),
                              QStringLiteral("--print")},
                             {},
                             {}};
    static const Family scripting{{QStringLiteral("-I")}, {QStringLiteral("-e"), QStringLiteral("-E")}, {}, {}};
    static const QRegularExpression pythonName(QStringLiteral("^python[0-9.]*w?$"));
    static const QRegularExpression javaName(QStringLiteral("^javaw?$"));
    static const QRegularExpression nodeName(QStringLiteral("^(node|nodejs|electron[0-9]*|gjs|deno|bun)$"));
    static const QRegularExpression scriptingName(
        QStringLiteral("^(perl|ruby|php|lua|wish|tclsh|dotnet|mono)[0-9.]*$"));
    const QString name = program.toLower();
    if (pythonName.match(name).hasMatch())
        return &python;
    if (javaName.match(name).hasMatch())
        return &java;
    if (nodeName.match(name).hasMatch())
        return &node;
    if (scriptingName.match(name).hasMatch())
        return &scripting;
    return nullptr;
}

QString fullPath(const QString& path, const QString& workingFolder)
{
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

// "-cp a.jar:lib" with each part made full.
QString fullSearchPath(const QString& searchPath, const QString& workingFolder)
{
    QStringList parts = searchPath.split(u':');
    for (QString& part : parts)
        part = fullPath(part, workingFolder);
    return parts.join(u':');
}

} // namespace

QString interpretedScript(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    const Family* family = familyOf(program);
    if (family == nullptr)
        return {};
    QString classPath;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (family->inlineCode.contains(argument))
            return argument;
        if (family->runs.contains(argument) && hasValue) {
            const QString& value = arguments[i + 1];
            return argument == QLatin1String("-jar") ? fullPath(value, workingFolder) : argument + u' ' + value;
        }
        if (family->searchPath.contains(argument) && hasValue) {
            classPath = fullSearchPath(arguments[++i], workingFolder);
            continue;
        }
        if (family->valued.contains(argument)) {
            ++i;
            continue;
        }
        if (argument == QLatin1String("-"))
            return {};
        // Whatever follows is the script, however it is spelt.
        if (argument == QLatin1String("--"))
            return hasValue ? fullPath(arguments[i + 1], workingFolder) : QString();
        if (argument.startsWith(u'-'))
            continue;
        // A main class is a name, not a file: where it is found tells it apart.
        if (!family->searchPath.isEmpty())
            return classPath.isEmpty() ? argument : classPath + u':' + argument;
        return fullPath(argument, workingFolder);
    }
    return {};
}
