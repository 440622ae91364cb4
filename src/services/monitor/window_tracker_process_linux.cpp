#include "services/monitor/window_tracker_process_linux.h"

#include "services/monitor/window_tracker_script.h"
#include "services/monitor/window_tracker.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <unistd.h>

#include <array>
#include <climits>

QString processProgramPath(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    std::array<char, PATH_MAX> target;
    const ssize_t length = readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    QString path = QFile::decodeName(QByteArray(target.data(), length));
    // A program replaced on disk while running (an upgrade) is still that program.
    const QString replaced = QStringLiteral(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return path;
}

namespace {

// The arguments after argv[0], as the process was started.
QStringList processArguments(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> words = file.readAll().split('\0');
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    QStringList arguments;
    for (qsizetype i = 1; i < words.size(); ++i)
        arguments.append(QFile::decodeName(words[i]));
    return arguments;
}

QString processFolder(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
}

} // namespace

ProcessProgram processProgram(qint64 pid)
{
    ProcessProgram program{processProgramPath(pid), {}, {}};
    program.process = programFileName(program.path, QLatin1Char('/'));
    if (!program.process.isEmpty())
        program.script = interpretedScript(program.process, processArguments(pid), processFolder(pid));
    return program;
}

QString processCommandName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

std::optional<unsigned long long> processStartTime(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name, in parentheses, may hold spaces and parentheses of
    // its own; the fields after it are plain numbers. The start time is the
    // 22nd field, the 20th after the name.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    constexpr qsizetype startField = 19;
    if (fields.size() <= startField)
        return std::nullopt;
    bool ok = false;
    const unsigned long long start = fields[startField].toULongLong(&ok);
    return ok ? std::optional(start) : std::nullopt;
}
