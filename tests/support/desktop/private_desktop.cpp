// Runs one test on an X desktop of its own: a fresh Xvfb display, a window
// manager and a session bus (and a sound server when asked), which no other
// test and no developer's own desktop shares. The bus starts the notification
// daemon itself the first time a test notifies.
//
//   private_desktop --suite BUILD_DIR [--sound] -- COMMAND [ARGS...]
//
// Whatever DISPLAY, WAYLAND_DISPLAY, the bus or the sound server the caller's
// environment names, the test never sees them. Everything started here, and
// everything the test leaves running, ends with the test: also when the test
// crashes, and when ctest kills this runner on a timeout. For that the runner
// is two processes: the one ctest started only waits, and a supervisor in a
// process group of its own adopts every orphan below it (a subreaper) and is
// told by the kernel when the waiting one dies.
#include "suite_marker.h"
#include "file_text.h"
#include "process_table.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Xvfb and the window manager need seconds on a loaded machine, never this long.
constexpr auto startLimit = 60s;
// Time to end on SIGTERM (Xvfb then removes its lock file and socket) before SIGKILL.
constexpr auto politeEndLimit = 3s;

struct Options
{
    std::string suite;
    bool sound = false;
    std::vector<std::string> command;
};

sigset_t handledSignals;
sigset_t callerMask;

void say(const std::string& text)
{
    std::fprintf(stderr, "private desktop: %s\n", text.c_str());
}

Options parse(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--suite") == 0 && i + 1 < argc)
            options.suite = argv[++i];
        else if (std::strcmp(argv[i], "--sound") == 0)
            options.sound = true;
        else
            throw std::invalid_argument(std::string("unknown option ") + argv[i]);
    }
    options.command.assign(argv + std::min(i + 1, argc), argv + argc);
    if (options.suite.empty() || options.command.empty())
        throw std::invalid_argument("usage: private_desktop --suite BUILD_DIR [--sound] -- COMMAND [ARGS...]");
    return options;
}

// The private folder: runtime dir, the desktop programs' config and cache, their logs.
class PrivateFolder
{
public:
    PrivateFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-desktop-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a private folder: " + std::string(std::strerror(errno)));
        _path = pattern;
        for (const char* sub : {"/config", "/cache", "/logs"})
            mkdir((_path + sub).c_str(), 0700);
    }
    ~PrivateFolder()
    {
        nftw(
            _path.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& path() const { return _path; }
    std::string log(const std::string& program) const { return _path + "/logs/" + program + ".log"; }

private:
    std::string _path;
};

// A child with the caller's signal mask, its output in `log`, and `passFd` left open.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& log, int passFd = -1)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid > 0)
        return pid;
    sigprocmask(SIG_SETMASK, &callerMask, nullptr);
    if (!log.empty()) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    if (passFd >= 0)
        fcntl(passFd, F_SETFD, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "private desktop: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

std::string tailOf(const std::string& log)
{
    const std::string text = fileText(log);
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

[[noreturn]] void startFailed(const std::string& what, const std::string& log)
{
    throw std::runtime_error(what + "\n--- " + log + ":\n" + tailOf(log));
}

// A stop asked for while the desktop starts ends the start at once.
void throwIfStopped()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, signal);
    const timespec now{0, 0};
    const int signal = sigtimedwait(&stops, nullptr, &now);
    if (signal > 0)
        throw std::runtime_error(std::string("stopped by ") + strsignal(signal));
}

bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// The first line a program writes on a pipe it was handed (Xvfb's display, the bus's address).
std::string firstLine(int fd, const std::string& program, const std::string& log)
{
    std::string line;
    const auto deadline = Clock::now() + startLimit;
    while (Clock::now() < deadline) {
        throwIfStopped();
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            startFailed(program + " ended before it was ready", log);
        if (c == '\n')
            return line;
        line += c;
    }
    startFailed(program + " was not ready in time", log);
}

std::string startDisplay(const PrivateFolder& folder)
{
    // -displayfd: the server itself takes the first free display number and
    // says which, so two tests starting at once can never pick the same one.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const std::string log = folder.log("Xvfb");
    spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1920x1080x24",
                              "-nolisten", "tcp"},
                             log, pipeFds[1]);
    close(pipeFds[1]);
    const std::string number = firstLine(pipeFds[0], "Xvfb", log);
    close(pipeFds[0]);
    return ":" + number;
}

std::string startBus(const PrivateFolder& folder)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const std::string log = folder.log("dbus-daemon");
    spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--address=unix:path=" + folder.path() + "/bus",
                             "--print-address=" + std::to_string(pipeFds[1])},
                            log, pipeFds[1]);
    close(pipeFds[1]);
    const std::string address = firstLine(pipeFds[0], "dbus-daemon", log);
    close(pipeFds[0]);
    return address;
}

// Waits for a file a started program makes once it is ready.
void waitForFile(const std::string& path, pid_t program, const std::string& what, const std::string& log)
{
    const auto deadline = Clock::now() + startLimit;
    struct stat info{};
    while (stat(path.c_str(), &info) != 0) {
        if (Clock::now() > deadline || exited(program))
            startFailed(what, log);
        throwIfStopped();
        std::this_thread::sleep_for(20ms);
    }
}

void startWindowManager(const PrivateFolder& folder)
{
    // Openbox runs the startup command once it is wholly up: desktops
    // numbered, the current one set, focus handling on. Before that a test's
    // window could meet a screen without them.
    const std::string started = folder.path() + "/window-manager-started";
    const std::string log = folder.log("openbox");
    const pid_t openbox = spawn({"openbox", "--sm-disable", "--startup", "touch '" + started + "'"}, log);
    waitForFile(started, openbox, "the window manager did not start", log);
}

std::string startSoundServer(const PrivateFolder& folder)
{
    const std::string socket = folder.path() + "/sound";
    const std::string log = folder.log("pulseaudio");
    const pid_t server = spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                                "--load=module-null-sink sink_name=quorvel_test",
                                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                               log);
    waitForFile(socket, server, "the sound server did not start", log);
    return "unix:" + socket;
}

// What the test and the desktop programs see: nothing of the caller's desktop.
void enterPrivateEnvironment(const Options& options, const PrivateFolder& folder)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                             "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION",
                             "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        unsetenv(name);
    setenv(suiteMarkerVariable, options.suite.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder.path() + "/cache").c_str(), 1);
    // Without a sound server of its own a test has no sound device, rather than the developer's speakers.
    setenv("PULSE_SERVER", ("unix:" + folder.path() + "/sound").c_str(), 1);
}

void signalAll(const std::vector<pid_t>& pids, int signal)
{
    for (const pid_t pid : pids)
        kill(pid, signal);
}

// Reaps children until none is left; false when some remain at the deadline.
bool reapAll(Clock::time_point deadline)
{
    while (true) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD)
            return true;
        if (pid == 0) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
    }
}

// Everything below the supervisor: the desktop programs, the test and whatever
// it left. Orphans come back to the supervisor (it is their subreaper), so a
// round finds the ones whose parents ended in the round before.
void endEverything()
{
    signalAll(descendantsOf(getpid(), listProcesses()), SIGTERM);
    if (reapAll(Clock::now() + politeEndLimit))
        return;
    do
        signalAll(descendantsOf(getpid(), listProcesses()), SIGKILL);
    while (!reapAll(Clock::now() + 1s));
}

int exitCodeOf(int status)
{
    if (WIFSIGNALED(status)) {
        say(std::string("the test ended on signal ") + strsignal(WTERMSIG(status)));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

// The test's exit code, once it ends; 128 + the signal when the runner is told to stop first.
int waitForTest(pid_t test)
{
    while (true) {
        siginfo_t info{};
        if (sigwaitinfo(&handledSignals, &info) < 0)
            continue;
        if (info.si_signo != SIGCHLD) {
            say(std::string("stopped by ") + strsignal(info.si_signo));
            return 128 + info.si_signo;
        }
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
            if (ended == test)
                return exitCodeOf(status);
        }
    }
}

int supervise(const Options& options)
{
    std::optional<PrivateFolder> folder;
    int code = 1;
    try {
        folder.emplace();
        enterPrivateEnvironment(options, *folder);
        const std::string display = startDisplay(*folder);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", startBus(*folder).c_str(), 1);
        startWindowManager(*folder);
        if (options.sound)
            setenv("PULSE_SERVER", startSoundServer(*folder).c_str(), 1);
        code = waitForTest(spawn(options.command, {}));
    } catch (const std::exception& error) {
        say(error.what());
    }
    endEverything();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const std::exception& error) {
        say(error.what());
        return 2;
    }
    sigemptyset(&handledSignals);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&handledSignals, signal);
    sigprocmask(SIG_BLOCK, &handledSignals, &callerMask);

    const pid_t waiter = getpid();
    const pid_t supervisor = fork();
    if (supervisor < 0) {
        say(std::string("fork failed: ") + std::strerror(errno));
        return 1;
    }
    if (supervisor == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != waiter)
            return 1;
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // Once ctest has killed the waiting runner it may close the output
        // pipe: a last message must not end the supervisor before its cleanup.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigprocmask(SIG_BLOCK, &pipe, nullptr);
        return supervise(options);
    }
    while (true) {
        siginfo_t info{};
        if (sigwaitinfo(&handledSignals, &info) < 0)
            continue;
        if (info.si_signo != SIGCHLD) {
            kill(supervisor, info.si_signo);
            continue;
        }
        int status = 0;
        if (waitpid(supervisor, &status, WNOHANG) == supervisor)
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
}
