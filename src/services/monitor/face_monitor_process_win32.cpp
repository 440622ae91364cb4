#include "services/monitor/face_monitor_process.h"

#include <QProcess>
#include <QStringList>

namespace face_monitor_process {

QString pythonProgram()
{
    return QStringLiteral("python");
}

void prepare(QProcess&)
{
}

void forceStop(qint64 pid)
{
    if (pid <= 0)
        return;
    // Forced, whole process tree; not awaited, and a failure to start it is
    // of no consequence.
    QProcess::startDetached(QStringLiteral("taskkill"),
                            {QStringLiteral("/F"), QStringLiteral("/T"), QStringLiteral("/PID"), QString::number(pid)});
}

void stopLeftovers(qint64)
{
    // taskkill finds a tree only through a live root; nothing to reach here.
}

}  // namespace face_monitor_process
