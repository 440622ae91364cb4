/*
 * Reads /proc as text and answers questions about processes from it. listProcesses takes a
 * snapshot, with parent and name cut from each stat text, and descendantsOf walks that snapshot
 * without touching /proc again. environmentHolds and commandLineOf read /proc afresh by pid, so
 * their answers can be newer than the table.
 */
#include "process_table.h"

#include "file_text.h"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <memory>

namespace {

pid_t parentFromStat(const std::string& stat)
{
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const std::size_t close = stat.rfind(')');
    // The parent starts four past the last ')', after a space, the state letter and a space: in "7
    // (a) b) S 42" that ')' is at 7 and 42 at 11. Shorter text gives 0.
    if (close == std::string::npos || stat.size() < close + 5)
        return 0;
    const char* first = stat.data() + close + 4;
    pid_t parent = 0;
    std::from_chars(first, stat.data() + stat.size(), parent);
    return parent;
}

std::string nameFromStat(const std::string& stat)
{
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    return open < close && close != std::string::npos ? stat.substr(open + 1, close - open - 1) : std::string();
}

} // namespace

std::vector<ProcessEntry> listProcesses()
{
    std::vector<ProcessEntry> table;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc)
        return table;
    while (const dirent* entry = readdir(proc.get())) {
        pid_t pid = 0;
        const std::string name = entry->d_name;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole name must be a number, which skips entries such as "self" and "meminfo".
        if (error != std::errc() || end != name.data() + name.size())
            continue;
        const std::string stat = fileText("/proc/" + name + "/stat");
        // A process that ended since readdir named it gives empty text and is left out.
        if (!stat.empty())
            table.push_back({pid, parentFromStat(stat), nameFromStat(stat)});
    }
    return table;
}

std::vector<pid_t> descendantsOf(pid_t ancestor, const std::vector<ProcessEntry>& table)
{
    std::vector<pid_t> found;
    std::vector<pid_t> frontier{ancestor};
    while (!frontier.empty()) {
        const pid_t parent = frontier.back();
        frontier.pop_back();
        for (const ProcessEntry& process : table) {
            // Taking each pid once also ends the walk if entries read at different moments link
            // parents in a circle.
            if (process.parent == parent && std::find(found.begin(), found.end(), process.pid) == found.end()) {
                found.push_back(process.pid);
                frontier.push_back(process.pid);
            }
        }
    }
    return found;
}

bool environmentHolds(pid_t pid, const std::string& entry)
{
    const std::string environment = fileText("/proc/" + std::to_string(pid) + "/environ");
    std::size_t start = 0;
    while (start < environment.size()) {
        std::size_t end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        // Compares the whole entry, so "A=1" does not match "A=12".
        if (environment.compare(start, end - start, entry) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string commandLineOf(pid_t pid)
{
    std::string line = fileText("/proc/" + std::to_string(pid) + "/cmdline");
    while (!line.empty() && line.back() == '\0')
        line.pop_back();
    // With the trailing NULs gone, "ls\0-l\0" becomes "ls -l" without a space at its end.
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line;
}
