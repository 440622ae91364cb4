// Dragging the length dial: every pointer move picks a value and repaints the
// strip with Nubbo on it. One move and its repaint must stay well under 2 ms of
// CPU, so the drag keeps up with the pointer.
#include "features/setup/duration_dial.h"
#include "features/theme/app_theme.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

static void DialDragStepAndRepaint(benchmark::State& state)
{
    AppTheme::light().apply(*qApp);
    DurationDial dial(50, [](int minutes) { benchmark::DoNotOptimize(minutes); });
    dial.resize(512, DurationDial::stripHeight);
    dial.show();
    QApplication::processEvents();
    const QPointF start(10, DurationDial::stripHeight / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, start, dial.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&dial, &press);
    // Back and forth across the strip, 15 pixels a move: a new value almost every time.
    qreal x = start.x();
    qreal step = 15;
    for (auto _ : state) {
        x += step;
        if (x > 500 || x < 10)
            step = -step;
        const QPointF at(x, start.y());
        QMouseEvent move(QEvent::MouseMove, at, dial.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dial, &move);
        dial.repaint();
    }
    state.counters["value"] = dial.dialValue();
}
BENCHMARK(DialDragStepAndRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
