#pragma once

#include <QObject>
#include <QtGlobal>

// Says once, through the event loop and without polling, that a process has
// ended. A process that is gone already is reported as ended at once.
class ProcessExitWatch : public QObject {
    Q_OBJECT
public:
    explicit ProcessExitWatch(qint64 pid, QObject* parent = nullptr);
    ~ProcessExitWatch() override;

    qint64 pid() const { return _pid; }
    // Ends the process at once, without asking: through the same handle, so
    // never a later process that got its number. `ended` follows as usual.
    void end();

signals:
    void ended();

private:
    void _reportEnded();

    qint64 _pid;
    // The platform's handle on the process: a pidfd, or a process HANDLE.
    qintptr _handle = -1;
    bool _reported = false;
};
