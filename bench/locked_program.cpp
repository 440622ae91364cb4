// Whole-process figures of the real program on the test desktop: start to the
// first splash frame, idle memory and CPU on the start screen, CPU and memory
// over 60 s locked with 30 foreign windows and 100 tabs reported by an add-on,
// and the time from "Close it" pressed to the window it asked about being
// minimised. Run by ./test --bench (needs a desktop: DISPLAY).
#include "process_figures.h"
#include "support/desktop/x_session.h"
#include "support/event_loop.h"
#include "support/foreign_program.h"
#include "support/link_peers.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int windowCount = 30;
constexpr int tabCount = 100;
constexpr int measureSeconds = 60;
constexpr int closeRounds = 5;

// Builds the add-on's whole report as one compact JSON text. Ids run from 1 to 100 while the
// addresses and titles run from 0 to 99, and only the first tab is marked active.
QString tabsMessage()
{
    QJsonArray tabs;
    for (int i = 0; i < tabCount; ++i) {
        tabs.append(QJsonObject{{QStringLiteral("id"), i + 1},
                                {QStringLiteral("url"), QStringLiteral("https://site%1.example.org/page").arg(i)},
                                {QStringLiteral("title"), QStringLiteral("Page %1").arg(i)},
                                {QStringLiteral("active"), i == 0}});
    }
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("tabs")}, {QStringLiteral("tabs"), tabs}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// A program of its own with one window, under a name of its own: a program
// once put away has its later windows put away without asking, so each round
// needs a new one.
class StrangeProgram {
public:
    // Starts a fresh copy of the helper and blocks until it has printed "ready", has exited, or 10
    // s have passed. On failure nothing is thrown: window stays XCB_WINDOW_NONE, which the caller
    // has to check.
    StrangeProgram(const QString& folder, int round)
    {
        const QString copy = QDir(folder).filePath(QStringLiteral("strange_%1").arg(round));
        QFile::copy(QStringLiteral(QUORVEL_WINDOW_HELPER), copy);
        // The copy has to be executable by its owner, or the start below fails.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        _process.start(copy, {QStringLiteral("normal"), QStringLiteral("Something else %1").arg(round)});
        QByteArray printed;
        // Output may arrive in pieces, so it is gathered across polls. A helper that has already
        // exited ends the wait early instead of using up the 10 s.
        waitUntil(
            [&] {
                printed += _process.readAllStandardOutput();
                return printed.contains("ready\n") || _process.state() == QProcess::NotRunning;
            },
            10000);
        // "<role> <window id>", then "ready".
        const QList<QByteArray> words = printed.split('\n').value(0).split(' ');
        // The first line has to split into exactly two words: "normal 4194305" gives window
        // 4194305. Anything else leaves the window unset.
        if (printed.contains("ready\n") && words.size() == 2)
            window = xcb_window_t(words[1].toULong());
    }
    ~StrangeProgram()
    {
        // Its input is closed first and it gets 3 s to end by itself; only then is it killed.
        _process.closeWriteChannel();
        if (!_process.waitForFinished(3000))
            _process.kill();
    }

    xcb_window_t window = XCB_WINDOW_NONE;

private:
    QProcess _process;
};

// Reads the window's state from the X server. A window without WM_STATE counts as not minimised,
// so polling can start before the property exists.
bool minimised(XSession& x, xcb_window_t window)
{
    constexpr uint32_t iconicState = 3;
    const std::vector<uint32_t> state = x.items(window, "WM_STATE");
    return !state.empty() && state.front() == iconicState;
}

// Prints the reason with the program's own output and returns 1, so main can return the result
// directly as its exit code.
int fail(const ProgramDriver& program, const char* what)
{
    std::fprintf(stderr, "locked_program: %s\n%s\n", what, qPrintable(program.output()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "locked_program: needs a desktop (DISPLAY)\n");
        return 1;
    }
    TempFolder home;
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    ProgramDriver program(home.path(), QStringLiteral("%1:1").arg(QDateTime::currentMSecsSinceEpoch()), port);
    // The benchmark itself speaks for the add-on, and it is no browser.
    program.addEnvironment(QStringLiteral("QUORVEL_TEST_ANY_ADDON_PEER"), QStringLiteral("1"));

    QElapsedTimer started;
    started.start();
    if (!program.start())
        return fail(program, "the program did not start");
    if (!program.waitFor([&] { return program.output().contains(QStringLiteral("splash shown")); }))
        return fail(program, "no splash");
    const qint64 toSplash = started.elapsed();
    if (!program.waitForVisible(QStringLiteral("oneTaskChoice")))
        return fail(program, "no start screen");
    const qint64 pid = program.processId();
    const double idleShare = cpuShare(pid, 10);
    const double idleMb = residentMb(pid);

    if (!program.setUpSession(120, 0))
        return fail(program, qPrintable(program.problem()));
    std::vector<std::unique_ptr<ForeignProgram>> windows;
    for (int i = 0; i < windowCount; ++i)
        windows.push_back(std::make_unique<ForeignProgram>(QPoint(40 + 20 * i, 40 + 10 * i)));
    AddonPeer addon;
    if (!addon.open(port, program.pairingCode()))
        return fail(program, "the add-on could not pair");
    addon.send(tabsMessage());
    waitUntil([] { return false; }, 3000);
    if (!program.click(QStringLiteral("lockIn")) || !program.waitFor([&] { return program.cardShowing(); }))
        return fail(program, "did not lock in");
    waitUntil([] { return false; }, 3000);
    const double lockedShare = cpuShare(pid, measureSeconds);
    const double lockedMb = residentMb(pid);

    // The question's own 45 s aside: from "Close it" pressed to minimised.
    XSession x;
    if (!x.ok())
        return fail(program, "cannot reach the X server");
    std::vector<double> closeMs;
    for (int round = 0; round < closeRounds; ++round) {
        const StrangeProgram strange(home.path(), round);
        if (strange.window == XCB_WINDOW_NONE)
            return fail(program, "the window helper did not show its window");
        if (!program.waitForVisible(QStringLiteral("unlockDialog"), 20000))
            return fail(program, "the new window was not asked about");
        QElapsedTimer sinceClose;
        sinceClose.start();
        if (!program.click(QStringLiteral("closeIt")))
            return fail(program, "could not press Close it");
        while (!minimised(x, strange.window) && sinceClose.elapsed() < 10000)
            QThread::usleep(200);
        if (!minimised(x, strange.window))
            return fail(program, "the window was not minimised");
        closeMs.push_back(double(sinceClose.nsecsElapsed()) / 1e6);
        if (!program.waitFor([&] { return program.cardShowing(); }))
            return fail(program, "the card did not come back");
    }
    std::sort(closeMs.begin(), closeMs.end());

    std::printf("start to first splash frame: %lld ms\n", static_cast<long long>(toSplash));
    std::printf("start screen, idle: %.2f %% of one core, %.1f MB resident\n", idleShare, idleMb);
    std::printf("locked %d s with %d windows and %d tabs: %.2f %% of one core, %.1f MB resident\n", measureSeconds,
                windowCount, tabCount, lockedShare, lockedMb);
    std::printf("\"Close it\" pressed to minimised, %d rounds: median %.1f ms, worst %.1f ms\n", closeRounds,
                closeMs[closeMs.size() / 2], closeMs.back());
    return 0;
}
