#pragma once

#include <QtGlobal>

// What a crash, a hung program or a debugger does to another process, on
// each system the way it happens there.
void killProcess(qint64 pid);   // Linux: SIGKILL; Windows: TerminateProcess
void freezeProcess(qint64 pid); // Linux: SIGSTOP; Windows: every thread suspended
void thawProcess(qint64 pid);   // the reverse of freezeProcess
