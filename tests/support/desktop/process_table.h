#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The processes of this machine as /proc shows them at one moment.
struct ProcessEntry
{
    pid_t pid;
    pid_t parent;
    std::string name; // the kernel's command name, at most 15 characters
};

std::vector<ProcessEntry> listProcesses();

// Every process below `ancestor`, however deep, in the table given.
std::vector<pid_t> descendantsOf(pid_t ancestor, const std::vector<ProcessEntry>& table);

// Whether the process started with exactly `entry` ("NAME=value") in its environment.
bool environmentHolds(pid_t pid, const std::string& entry);

// The command line with its arguments separated by spaces; empty once the process is gone.
std::string commandLineOf(pid_t pid);
