#include "app/process_exit_watch.h"

#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

// A process handle is signalled when the process ends, and keeps its number
// from being reused while it is open.
ProcessExitWatch::ProcessExitWatch(qint64 pid, QObject* parent) : QObject(parent), _pid(pid)
{
    HANDLE process = pid > 0 ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(pid)) : nullptr;
    if (!process) {
        QTimer::singleShot(0, this, &ProcessExitWatch::_reportEnded);
        return;
    }
    _handle = reinterpret_cast<qintptr>(process);
    auto* notifier = new QWinEventNotifier(process, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this, notifier] {
        notifier->setEnabled(false);
        _reportEnded();
    });
}

ProcessExitWatch::~ProcessExitWatch()
{
    if (_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(_handle));
}

void ProcessExitWatch::end()
{
    if (_handle != -1)
        TerminateProcess(reinterpret_cast<HANDLE>(_handle), 1);
}
