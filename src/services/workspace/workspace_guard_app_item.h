#pragma once

#include "services/monitor/window_tracker.h"
#include "services/workspace/work_item.h"

#include <QSet>
#include <QString>

// The window's program as the guard names it: lowercased, without ".exe".
QString guardProcessName(const WindowInfo& window);

// Programs that run other programs, so their process name says nothing about
// what a window of theirs is. Versioned interpreters ("python3.11") count too.
const QSet<QString>& hostProcesses();

// The app item a window of the program `process` stands for: the program
// itself; for an interpreter, the interpreter and what it runs (its script,
// archive or module, never the title its window gives itself); for another
// host program, one whose script is unknown, and an unknown program, the
// program and the first words of the window's title.
WorkItem appItem(const QString& process, const WindowInfo& window);
