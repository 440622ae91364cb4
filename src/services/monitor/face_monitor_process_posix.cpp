#include "services/monitor/face_monitor_process.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace face_monitor_process {

QString pythonProgram()
{
    // Many distributions ship only "python3".
    if (!QStandardPaths::findExecutable(QStringLiteral("python")).isEmpty())
        return QStringLiteral("python");
    return QStringLiteral("python3");
}

void prepare(QProcess& process)
{
    process.setChildProcessModifier([] {
        // Leader of its own process group, so one signal reaches every
        // process it starts (and a terminal's Ctrl+C does not).
        ::setsid();
        // If this program dies without stopping it, the sidecar goes too.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

void forceStop(qint64 pid)
{
    if (pid <= 0)
        return;
    const auto id = static_cast<pid_t>(pid);
    if (::kill(-id, SIGKILL) == 0)
        return;
    // No group yet: the child is in the instant between fork and setsid. Reach
    // it alone, but only while it is still this program's unreaped child, so
    // an id that was freed and reused is never hit (__WALL: Qt may start it
    // without the usual exit signal).
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0)
        ::kill(id, SIGKILL);
}

void stopLeftovers(qint64 pid)
{
    // The sidecar is reaped, so its id is only safe to use as a group: the
    // kernel keeps a group id from being reused while any member lives.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace face_monitor_process
