#include "support/process_control.h"

#include <csignal>

void killProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGKILL);
}

void freezeProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGSTOP);
}

void thawProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGCONT);
}
