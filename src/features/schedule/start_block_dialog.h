#pragma once

#include "data/day_plan.h"

#include <QDialog>

class QVBoxLayout;

// Asks before a placed block starts: "Not yet", "Unplace" or "Start".
class StartBlockDialog : public QDialog {
    Q_OBJECT
public:
    StartBlockDialog(const PlanBlock& block, QWidget* parent);

signals:
    void unplaceChosen(const QString& blockId);
    void startChosen(const PlanBlock& block);

private:
    void _buildTexts(QVBoxLayout* column, const QString& title, int minutes);
    // "Not yet", "Unplace" and "Start", which takes the keyboard.
    void _buildActions(QVBoxLayout* column, const PlanBlock& block);
};
