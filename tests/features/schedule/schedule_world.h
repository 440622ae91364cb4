#pragma once

#include "app/service_container.h"
#include "data/day_plan.h"
#include "data/settings.h"
#include "features/schedule/block_mime.h"
#include "features/schedule/day_schedule_screen.h"
#include "features/schedule/schedule_board.h"
#include "features/schedule/timeline_geometry.h"
#include "features/theme/app_theme.h"

#include "support/find_child.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The program's services on a real store in a temporary folder, a clock the
// test sets, and the day schedule screen at the window's size.
class ScheduleWorld : public ::testing::Test, protected ScreenWorld {
protected:
    void SetUp() override
    {
        // The engine's guard reads the desktop's windows; a test leaves the user's alone.
        qunsetenv("DISPLAY");
        AppTheme::light().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        settings().setCameraEnabled(false);
    }

    Settings& settings() { return services.settings(); }

    void at(int hour, int minute) { clock.set(QDateTime(today, QTime(hour, minute))); }

    // Writes a block into the stored plan, as an earlier visit to the screen
    // would have; `start` is a minute of the day.
    PlanBlock seed(const QString& title, int minutes, std::optional<int> start = std::nullopt, bool done = false)
    {
        DayPlan plan = DayPlan::load(settings(), clock);
        PlanBlock block = plan.add(title, minutes);
        if (start) {
            EXPECT_TRUE(plan.place(block, *start, 0)) << title.toStdString();
        }
        if (done)
            plan.markDone(block.id);
        clock.advanceMs(1);  // the next block gets an id of its own
        return *plan.byId(block.id);
    }

    // The plan as stored now.
    std::optional<PlanBlock> stored(const QString& id) { return DayPlan::load(settings(), clock).byId(id); }

    std::unique_ptr<DayScheduleScreen> open(std::chrono::milliseconds refreshPeriod =
                                                DayScheduleScreen::defaultRefreshPeriod)
    {
        auto screen = std::make_unique<DayScheduleScreen>(context, nullptr, refreshPeriod);
        screen->resize(560, 720);
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }


    // The middle of the slot that starts at `minute`, in the timeline's own
    // coordinates, over where the cards are.
    static QPoint slotPoint(int minute, int firstSlot)
    {
        return QPoint(300, int(timeline::yOf(minute, firstSlot) + timeline::slotHeight / 2));
    }

    // A drag of `blockId` entering `target` at `at`; whether the target took it.
    static bool dragEnter(QWidget* target, QPoint at, const QMimeData& data)
    {
        QDragEnterEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted() && event.dropAction() != Qt::IgnoreAction;
    }
    static bool dragMove(QWidget* target, QPoint at, const QMimeData& data)
    {
        QDragMoveEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted() && event.dropAction() != Qt::IgnoreAction;
    }
    static void dragLeave(QWidget* target)
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(target, &event);
    }
    static bool drop(QWidget* target, QPoint at, const QMimeData& data)
    {
        QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // The whole gesture as the window system delivers it: enter, a move, the release.
    static bool dragAndDrop(QWidget* target, QPoint at, const QString& blockId)
    {
        const std::unique_ptr<QMimeData> data = blockMimeData(blockId);
        dragEnter(target, at, *data);
        if (!dragMove(target, at, *data)) {
            dragLeave(target);
            return false;
        }
        return drop(target, at, *data);
    }

    // The clock's day; each test sets the time it needs.
    const QDate today = clock.now().date();
};
