#pragma once

#include "data/day_plan.h"
#include "features/screen_context.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class BlockComposer;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ScheduleBoard;
class ScheduleFooter;
class ScheduleTimeline;
class ScheduleTray;

// Today's plan: blocks written into a tray, dragged onto the half-hour slots
// left today, and started one at a time through the setup screen.
class DayScheduleScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefreshPeriod{60'000};

    DayScheduleScreen(const ScreenContext& context, QWidget* parent = nullptr,
                      std::chrono::milliseconds refreshPeriod = defaultRefreshPeriod);
    ~DayScheduleScreen() override;

    ScheduleBoard& board() { return *_board; }

private:
    // Back, the title and the hours planned.
    void _buildHeader(QVBoxLayout* column);
    // The composer, the tray of unplaced blocks and the divider under them.
    void _buildPlanning(QVBoxLayout* column);
    void _buildTimeline(QVBoxLayout* column);
    void _connectParts();
    void _startRefresh(std::chrono::milliseconds period);
    void _redraw();
    // Keeps the keyboard on a block it just moved, or near where it was.
    void _follow(const QString& blockId);
    void _confirmStart(const PlanBlock& block);
    void _start(const PlanBlock& block);

    ScreenContext _context;
    std::optional<QString> _followed;
    ScheduleBoard* _board;
    QTimer _refresh;
    QLabel* _hours = nullptr;
    BlockComposer* _composer = nullptr;
    ScheduleTray* _tray = nullptr;
    QScrollArea* _scroll = nullptr;
    ScheduleTimeline* _timeline = nullptr;
    ScheduleFooter* _footer = nullptr;
};
