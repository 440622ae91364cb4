// Run after the desktop tests: fails, naming them, when any process a private
// desktop or a test's own compositor started (an Xvfb, a window manager, a
// compositor, a bus, a browser, a test's helper) is still alive, and ends
// those so the machine is clean again.
//
//   desktop_leftovers BUILD_DIR
#include "suite_marker.h"
#include "process_table.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A process still below a running private_desktop or a running ctest belongs
// to a test that is not over (another ctest in the same build folder; a test
// that starts its own compositor runs without a private desktop): its runner
// or its test will end it. What a finished test left has lost that line: its
// parent ended and it was handed to init or to a runner's reaper.
bool belongsToARunningTest(pid_t pid, const std::vector<ProcessEntry>& table)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        const auto entry = std::find_if(table.begin(), table.end(), [&](const ProcessEntry& e) { return e.pid == pid; });
        if (entry == table.end())
            return false;
        if (entry->name == "private_desktop" || entry->name == "ctest")
            return true;
        pid = entry->parent;
    }
    return false;
}

std::vector<pid_t> leftoversOf(const std::string& entry)
{
    const std::vector<ProcessEntry> table = listProcesses();
    std::vector<pid_t> found;
    for (const ProcessEntry& process : table) {
        if (process.pid != getpid() && environmentHolds(process.pid, entry) && !belongsToARunningTest(process.pid, table))
            found.push_back(process.pid);
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_leftovers BUILD_DIR\n");
        return 2;
    }
    const std::string entry = std::string(suiteMarkerVariable) + "=" + argv[1];
    // A desktop whose test was just killed on a timeout may still be ending.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::vector<pid_t> left = leftoversOf(entry);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = leftoversOf(entry);
    }
    for (const pid_t pid : left) {
        std::printf("left behind: %d %s\n", pid, commandLineOf(pid).c_str());
        kill(pid, SIGKILL);
    }
    if (left.empty())
        std::printf("no process of the desktop tests is left\n");
    return left.empty() ? 0 : 1;
}
