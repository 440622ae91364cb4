#include "stop_signal.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// A frame grab can block for seconds on a camera that hangs; past this the
// process ends without waiting for it (the kernel closes the camera then).
constexpr auto orderlyStopLimit = std::chrono::seconds(3);

void onSignal(int)
{
    stopRequested.store(true);
}

void watchStandardInput()
{
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0 || (got < 0 && errno == EINTR))
            continue;
        break;  // closed, or unreadable: either way nobody is listening
    }
    stopRequested.store(true);
    std::this_thread::sleep_for(orderlyStopLimit);
    std::_Exit(0);
}

}  // namespace

namespace stop_signal {

void install()
{
    const pid_t parent = ::getppid();
    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have gone before the line above took effect.
    if (::getppid() != parent)
        stopRequested.store(true);
    std::thread(watchStandardInput).detach();
}

bool requested()
{
    return stopRequested.load();
}

}  // namespace stop_signal
