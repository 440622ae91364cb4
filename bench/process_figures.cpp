/*
 * Samples a process's CPU time and resident memory from /proc; the CPU share comes from two such
 * samples around a timed wait. An unreadable file gives 0.
 */
#include "process_figures.h"

#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <unistd.h>

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces, start behind its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Counted from the state field as 0, entries 11 and 12 are user and system ticks.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double cpuShare(qint64 pid, int seconds)
{
    const double before = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    waitUntil([] { return false; }, seconds * 1000);
    // Divides by the time really elapsed: 0.5 CPU seconds over 10 s give 5 %. Several busy threads
    // can exceed 100.
    return (cpuSeconds(pid) - before) / (double(wall.elapsed()) / 1000.0) * 100.0;
}
