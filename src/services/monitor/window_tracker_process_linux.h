#pragma once

#include <QString>

#include <optional>

// What the kernel tells of a process, as every tracker of a Linux desktop
// reads it. Each answer is empty when the process has ended or belongs to
// someone this program may not look at.

// The program a process runs.
QString processProgramPath(qint64 pid);

// The program a process runs, with the name the guard knows it by.
struct ProcessProgram {
    QString path;
    // The path's file name, lowercased (WindowInfo::process).
    QString process;
    // What it runs when it is an interpreter (WindowInfo::script).
    QString script;
};
ProcessProgram processProgram(qint64 pid);

// The process's command name as the kernel keeps it (at most 15 characters).
QString processCommandName(qint64 pid);

// When a process started, in clock ticks since the machine booted.
std::optional<unsigned long long> processStartTime(qint64 pid);
