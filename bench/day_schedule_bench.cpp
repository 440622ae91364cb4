// A block dragged over the day timeline updates its preview on every pointer
// move: the hover check against the plan and the repaint must stay well
// inside one frame on a full day.
#include "core/clock.h"
#include "data/day_plan.h"
#include "data/settings.h"
#include "data/store.h"
#include "features/schedule/block_mime.h"
#include "features/schedule/schedule_board.h"
#include "features/schedule/schedule_timeline.h"
#include "features/schedule/timeline_geometry.h"
#include "features/theme/app_theme.h"

#include "support/temp_folder.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <benchmark/benchmark.h>

static void DragHoverOverAFullDay(benchmark::State& state)
{
    AppTheme::light().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    TempFolder folder;
    // At 10:20 the timeline runs from 10:00 to midnight: 28 slots.
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 20)));
    Store store(clock);
    store.open(folder.file(QStringLiteral("quorvel.db")));
    Settings settings(store);
    {
        DayPlan plan = DayPlan::load(settings, clock);
        for (int i = 0; i < 20; ++i) {
            const PlanBlock block = plan.add(QStringLiteral("Chapter %1 problems and notes").arg(i + 1), 25);
            plan.place(block, 600 + i * 30, 600);
            clock.advanceMs(1);
        }
        plan.add(QStringLiteral("Graphs L-10"), 60);
    }
    ScheduleBoard board(settings, clock);
    const QString dragged = board.plan().tray().front().id;
    ScheduleTimeline timeline(board);
    timeline.resize(528, timeline.height());
    const std::unique_ptr<QMimeData> data = blockMimeData(dragged);
    QImage frame(timeline.size(), QImage::Format_ARGB32_Premultiplied);

    int slot = 0;
    for (auto _ : state) {
        // Every move lands on another slot, so the preview really changes.
        slot = (slot + 7) % timeline::slotCount(board.firstSlot());
        const QPointF at(300, slot * timeline::slotHeight + 10);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&timeline, &move);
        QPainter painter(&frame);
        paintTimeline(painter, timeline.scene(), timeline.width(), AppTheme::current().colors());
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(DragHoverOverAFullDay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
