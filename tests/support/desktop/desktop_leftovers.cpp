// Run after the desktop tests: fails, naming them, when any process a private
// desktop started (an Xvfb, a window manager, a bus, a browser, a test's
// helper) is still alive, and ends those so the machine is clean again.
//
//   desktop_leftovers BUILD_DIR
#include "suite_marker.h"
#include "process_table.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<pid_t> carriersOf(const std::string& entry)
{
    std::vector<pid_t> found;
    for (const ProcessEntry& process : listProcesses()) {
        if (process.pid != getpid() && environmentHolds(process.pid, entry))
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
    std::vector<pid_t> left = carriersOf(entry);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = carriersOf(entry);
    }
    for (const pid_t pid : left) {
        std::printf("left behind: %d %s\n", pid, commandLineOf(pid).c_str());
        kill(pid, SIGKILL);
    }
    if (left.empty())
        std::printf("no process of the desktop tests is left\n");
    return left.empty() ? 0 : 1;
}
