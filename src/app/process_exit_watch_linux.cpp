#include "app/process_exit_watch.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

// A pidfd becomes readable when its process ends, and it cannot be confused
// with a later process that reuses the number.
ProcessExitWatch::ProcessExitWatch(qint64 pid, QObject* parent) : QObject(parent), _pid(pid)
{
    const int fd = pid > 0 ? int(::syscall(SYS_pidfd_open, pid_t(pid), 0)) : -1;
    if (fd < 0) {
        QTimer::singleShot(0, this, &ProcessExitWatch::_reportEnded);
        return;
    }
    _handle = fd;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        notifier->setEnabled(false);
        _reportEnded();
    });
}

ProcessExitWatch::~ProcessExitWatch()
{
    if (_handle >= 0)
        ::close(int(_handle));
}

void ProcessExitWatch::end()
{
    if (_handle >= 0)
        ::syscall(SYS_pidfd_send_signal, int(_handle), SIGKILL, nullptr, 0);
}
