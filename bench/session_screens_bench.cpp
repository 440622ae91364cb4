// While a session is locked it notifies every second and the screen in view
// follows it: that second must stay well under a millisecond with a full list.
#include "data/settings.h"
#include "features/companion/companion_screen.h"
#include "features/session/session_screen.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"
#include "support/screen_world.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fifty minutes of a four-hour session, a second at a time: the clock keeps
// moving and the session never runs out under the measurement.
constexpr int seconds = 3000;

// A session locked in with 30 items on its list, a third of them argued on
// with a reason, on the real services.
class LockedWorld {
public:
    static constexpr int items = 30;

    LockedWorld()
    {
        qunsetenv("DISPLAY");
        clock.set(QDateTime(QDate(2027, 3, 2), QTime(9, 0)));
        ServiceContainer& services = _world.services;
        services.settings().setCameraEnabled(false);
        FocusSession& session = services.focusSession();
        const QString what = QStringLiteral("Organic chemistry, chapters three to five");
        session.begin(std::nullopt, 240, {QStringLiteral("Chapter 3")}, what, QStringLiteral("the exam"));
        session.lockIn();
        TextMap titles;
        TextMap kept;
        for (int i = 0; i < items; ++i) {
            const QString kind = i % 3 == 0 ? QStringLiteral("app:editor") : i % 3 == 1 ? QStringLiteral("site:docs")
                                                                                        : QStringLiteral("video:v");
            const QString id = kind + QString::number(i);
            titles.emplace_back(id, QStringLiteral("Item %1 of the reading list for chapter three").arg(i));
            if (i % 3 == 1)
                kept.emplace_back(id, QStringLiteral("the worked examples for the exam questions are on this page"));
        }
        services.workspaceGuard().resumeLocked(Workspace::restore(titles, 1, {}), what, kept);
    }

    const ScreenContext& context() const { return _world.context; }
    FocusSession& session() { return _world.services.focusSession(); }

private:
    ScreenWorld _world;

public:
    ManualClock& clock = _world.clock;
};

// Shown on the offscreen platform, so what changed is painted too.
template <typename Screen> void perSecond(benchmark::State& state, Screen& screen, QSize size, ManualClock& clock)
{
    screen.resize(size);
    screen.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        clock.advanceSecs(1);
        screen.refresh();
        QCoreApplication::processEvents();
    }
}

} // namespace

static void SessionScreenPerSecond(benchmark::State& state)
{
    LockedWorld world;
    SessionScreen screen(world.context(), {});
    perSecond(state, screen, QSize(460, 560), world.clock);
}
BENCHMARK(SessionScreenPerSecond)->Unit(benchmark::kMicrosecond)->Iterations(seconds)->Repetitions(5)->ReportAggregatesOnly(true);

static void CompanionCardPerSecond(benchmark::State& state)
{
    LockedWorld world;
    CompanionScreen screen(world.context(), {});
    perSecond(state, screen, CompanionScreen::cardWindow, world.clock);
}
BENCHMARK(CompanionCardPerSecond)->Unit(benchmark::kMicrosecond)->Iterations(seconds)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole second as the program has it: the session's tick (with its
// heartbeat to the store every tenth) and the screen following its notice.
static void LockedTickWithSessionScreen(benchmark::State& state)
{
    LockedWorld world;
    SessionScreen screen(world.context(), {});
    screen.resize(460, 560);
    screen.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        world.clock.advanceSecs(1);
        world.session().tick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(LockedTickWithSessionScreen)->Unit(benchmark::kMicrosecond)->Iterations(seconds)->Repetitions(5)->ReportAggregatesOnly(true);
