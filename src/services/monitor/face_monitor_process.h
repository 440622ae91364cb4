#pragma once

#include <QString>
#include <QtGlobal>

class QProcess;

// How the detector sidecar is launched and forced to stop on this platform.
namespace face_monitor_process {

// The interpreter for a detector script.
QString pythonProgram();

// Sets up a sidecar process before it starts, so that everything it starts can
// later be stopped together with it.
void prepare(QProcess& process);

// Forced stop of a sidecar that has not been reaped yet, with every process it
// started. Never awaited; failures are swallowed.
void forceStop(qint64 pid);

// After a sidecar has exited: stops whatever it started and left running.
void stopLeftovers(qint64 pid);

}  // namespace face_monitor_process
