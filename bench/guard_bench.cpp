// One locked tick of the workspace guard with 50 windows and 300 tabs, the
// add-on connected over a real loopback socket; and one list of 100 tabs from
// Firefox's add-on on its way to the guard. The desktop queries answer from
// prepared lists, so the figures are the program's own work.
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/link_peers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

const QString code = QStringLiteral("40817263");

bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A study desktop: editors, viewers, terminals and ten browser windows
// whose titles are those of their active tabs.
QList<WindowInfo> desktopWindows()
{
    QList<WindowInfo> windows;
    const char* programs[] = {"code", "evince", "xterm", "libreoffice", "gimp", "anki", "zotero", "okular"};
    for (int i = 0; i < 40; ++i) {
        const QString program = QString::fromUtf8(programs[i % 8]);
        windows.append(WindowInfo{WindowHandle(0x100 + i), QStringLiteral("%1 window %2").arg(program).arg(i),
                                  program, QStringLiteral("/usr/bin/") + program, i % 10 == 9});
    }
    for (int i = 0; i < 10; ++i)
        windows.append(WindowInfo{WindowHandle(0x200 + i), QStringLiteral("Tab %1 linear algebra - Chromium").arg(i * 30),
                                  QStringLiteral("chromium"), QStringLiteral("/usr/lib/chromium/chromium"), false});
    return windows;
}

QString tabsMessage(int count = 300, int variant = 0)
{
    const char* hosts[] = {"en.wikipedia.org/wiki/Page_%1", "docs.python.org/3/library/m%1.html",
                           "github.com/quorvel/notes/pull/%1", "stackoverflow.com/questions/%1",
                           "www.youtube.com/watch?v=lecture%1", "khanacademy.org/math/unit-%1"};
    QJsonArray tabs;
    for (int i = 0; i < count; ++i) {
        tabs.append(QJsonObject{{QStringLiteral("id"), i + 1},
                                {QStringLiteral("url"), QStringLiteral("https://") + QString::fromUtf8(hosts[i % 6]).arg(i)},
                                {QStringLiteral("title"), QStringLiteral("Tab %1 linear algebra %2").arg(i).arg(variant)},
                                {QStringLiteral("active"), i % 30 == 0}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("tabs")},
                                                        {QStringLiteral("tabs"), tabs}})
                                 .toJson(QJsonDocument::Compact));
}

// The add-on joins the link from its origin, says its browser and sends its
// first tab list; false (with the reason given to the benchmark) when any of
// that did not arrive.
bool joinAddon(benchmark::State& state, ExtensionLink& link, AddonPeer& addon, const QString& browser,
               const QString& tabs, qsizetype tabCount)
{
    link.setPeerCheck(letThisProgramIn);
    link.start();
    if (!addon.open(link.port(), code)) {
        state.SkipWithError("the add-on could not connect");
        return false;
    }
    addon.send(QStringLiteral(R"({"type":"hello","browser":"%1"})").arg(browser));
    addon.send(tabs);
    if (!spinUntil([&] { return link.tabs().size() == tabCount && link.browser() == browser; })) {
        state.SkipWithError("the tabs did not arrive");
        return false;
    }
    return true;
}

// The desktop the guard sees: the given windows, the first in front; its
// hands change nothing, so every tick meets the same desktop.
GuardDesktop fixedDesktop(const QList<WindowInfo>& windows)
{
    return GuardDesktop{[&windows] { return std::optional<WindowInfo>(windows.first()); },
                        [&windows] { return windows; }, [](WindowHandle) {}, [](WindowHandle) {}};
}

// Locked with what is on the desktop now; questions are never answered. The
// guard's own timer never fires: the benchmark ticks it.
void lockIn(WorkspaceGuard& guard)
{
    guard.startGettingReady(QStringLiteral("Linear algebra"));
    guard.lockIn();
    guard.askUser = [](const Intruder&, WorkspaceGuard::AnswerDone) {};
}

void LockedCheck(benchmark::State& state)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    ExtensionLink link(code, 0, clock);
    AddonPeer addon(extensionOrigin);
    if (!joinAddon(state, link, addon, QStringLiteral("Chrome"), tabsMessage(), 300))
        return;

    QList<WindowInfo> windows = desktopWindows();
    WorkspaceGuard guard(link, clock, fixedDesktop(windows), std::chrono::hours(1));
    lockIn(guard);
    // Newcomers after lock-in: one is asked about (and never answered), the
    // others are put away every tick from then on.
    for (int i = 0; i < 3; ++i)
        windows.append(WindowInfo{WindowHandle(0x300 + i), QStringLiteral("Game %1").arg(i), QStringLiteral("steam"),
                                  QStringLiteral("/usr/games/steam"), false});
    clock.advanceSecs(1);
    guard.check(clock.now());
    for (auto _ : state) {
        clock.advanceMs(1000);
        guard.check(clock.now());
    }
    state.counters["allowed"] = double(guard.allowedItems().size());
}

// From Firefox's add-on sending a list of 100 tabs over the loopback socket
// to the locked guard having looked at them (its next tick), with ten Firefox
// windows on the desktop that the add-on speaks for.
void FirefoxTabListToGuard(benchmark::State& state)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    ExtensionLink link(code, 0, clock);
    AddonPeer addon(firefoxOrigin);
    const QString lists[] = {tabsMessage(100, 1), tabsMessage(100, 2)};
    if (!joinAddon(state, link, addon, QStringLiteral("Firefox"), lists[0], 100))
        return;
    QList<WindowInfo> windows;
    for (int i = 0; i < 10; ++i)
        windows.append(WindowInfo{WindowHandle(0x400 + i),
                                  QStringLiteral("Tab %1 linear algebra 1 \u2014 Mozilla Firefox").arg(i * 10),
                                  QStringLiteral("firefox-esr"), QStringLiteral("/usr/lib/firefox-esr/firefox-esr"), false});
    WorkspaceGuard guard(link, clock, fixedDesktop(windows), std::chrono::hours(1));
    lockIn(guard);

    int next = 1;
    for (auto _ : state) {
        const QString expected = QStringLiteral("Tab 0 linear algebra %1").arg(next + 1);
        addon.send(lists[next]);
        if (!spinUntil([&] { return !link.tabs().isEmpty() && link.tabs().first().title == expected; })) {
            state.SkipWithError("a tab list was lost");
            return;
        }
        clock.advanceMs(1000);
        guard.check(clock.now());
        next = 1 - next;
    }
    state.counters["tabs"] = double(link.tabs().size());
    state.counters["message_kB"] = double(lists[0].toUtf8().size()) / 1024.0;
}

}  // namespace

BENCHMARK(LockedCheck)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FirefoxTabListToGuard)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
