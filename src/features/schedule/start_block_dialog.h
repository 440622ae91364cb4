#pragma once

#include "data/day_plan.h"

#include <QDialog>

// Asks before a placed block starts: "Not yet", "Unplace" or "Start".
class StartBlockDialog : public QDialog {
    Q_OBJECT
public:
    StartBlockDialog(const PlanBlock& block, QWidget* parent);

signals:
    void unplaceChosen(const QString& blockId);
    void startChosen(const PlanBlock& block);
};
