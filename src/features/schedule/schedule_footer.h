#pragma once

#include "data/day_plan.h"

#include <QWidget>

#include <optional>

class QPushButton;

// The wide button that starts the next block, under a thin top border.
class ScheduleFooter : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleFooter(QWidget* parent = nullptr);

    void offer(const std::optional<PlanBlock>& next);

signals:
    void startRequested(const PlanBlock& block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _updateLabel();

    QPushButton* _button;
    std::optional<PlanBlock> _next;
};
