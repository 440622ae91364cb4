// Whole-process figures of a locked session's guardian on the test desktop:
// from the program killed to the card back on screen (five kills, the most
// a minute allows), and the guardian's resident memory and CPU while it
// waits. Run by ./test --bench (needs a desktop: DISPLAY).
#include "process_figures.h"
#include "support/event_loop.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kills = 5;
constexpr int idleSeconds = 30;

int fail(const ProgramDriver& program, const char* what)
{
    std::fprintf(stderr, "guardian_restart: %s\n%s\n", what, qPrintable(program.output()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "guardian_restart: needs a desktop (DISPLAY)\n");
        return 1;
    }
    TempFolder home;
    ProgramDriver program(home.path(), ProgramDriver::fasterClock(1.0), ProgramDriver::freePort());
    if (!program.start())
        return fail(program, "the program did not start");
    if (!program.lockIn(30))
        return fail(program, qPrintable(program.problem()));
    if (!program.waitForGuardian())
        return fail(program, "no guardian");
    const qint64 guardian = program.guardians().first();
    // Idle: the program runs its session, the guardian only waits.
    waitUntil([] { return false; }, 3000);
    const double idleShare = cpuShare(guardian, idleSeconds);
    const double idleMb = residentMb(guardian);

    std::vector<double> backMs;
    for (int round = 0; round < kills; ++round) {
        const qint64 killed = program.processId();
        QElapsedTimer sinceKill;
        sinceKill.start();
        program.kill();
        if (!program.adoptRestarted(killed) || !program.waitFor([&] { return program.cardShowing(); }, 20000))
            return fail(program, "the card did not come back");
        backMs.push_back(double(sinceKill.nsecsElapsed()) / 1e6);
    }
    std::sort(backMs.begin(), backMs.end());

    std::printf("kill to the card back on screen, %d kills: median %.0f ms, best %.0f ms, worst %.0f ms\n", kills,
                backMs[backMs.size() / 2], backMs.front(), backMs.back());
    std::printf("guardian idle over %d s: %.2f %% of one core, %.1f MB resident\n", idleSeconds, idleShare, idleMb);
    return 0;
}
