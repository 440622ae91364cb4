// The splash repaints every 41 ms while the program is starting: one frame
// (the tick and the paint it causes) must stay well inside that.
#include "app/splash_screen.h"

#include <QApplication>
#include <QImage>
#include <QPropertyAnimation>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Frames on demand; the splash never ends by itself here.
class BenchDriver : public SplashDriver {
public:
    void start(std::function<void()> onFrame, std::function<void()>) override { frame = std::move(onFrame); }
    void cancelFinish() override {}
    std::function<void()> frame;
};

struct ShownSplash {
    ShownSplash()
    {
        auto owned = std::make_unique<BenchDriver>();
        driver = owned.get();
        splash = std::make_unique<SplashScreen>([] {}, SystemClock::instance(), std::move(owned));
        splash->resize(560, 720);
        splash->show();
        QApplication::processEvents();
    }
    BenchDriver* driver = nullptr;
    std::unique_ptr<SplashScreen> splash;
};

} // namespace

// Frames across the fade in, the three blinks and the fade out, each painted
// whole (a real frame repaints only what changed, so this is the upper bound).
static void SplashFrame(benchmark::State& state)
{
    auto shown = std::make_unique<ShownSplash>();
    QImage canvas(560, 720, QImage::Format_ARGB32_Premultiplied);
    int frames = 0;
    for (auto _ : state) {
        if (++frames > 29) {
            state.PauseTiming();
            shown = std::make_unique<ShownSplash>();
            frames = 1;
            state.ResumeTiming();
        }
        shown->driver->frame();
        // The 120 ms smoothing has reached the frame's opacity by the time a user sees it.
        for (auto* smoothing : shown->splash->findChildren<QPropertyAnimation*>())
            smoothing->setCurrentTime(smoothing->duration());
        QApplication::processEvents();
        shown->splash->render(&canvas);
    }
}
BENCHMARK(SplashFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
