#pragma once

#include "services/workspace/workspace_guard.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class ThinBar;

// The pass that ends soonest: its label and time left above a thin bar of the
// share still left. Hidden while no pass runs.
class PassBar : public QWidget {
    Q_OBJECT
public:
    explicit PassBar(QWidget* parent = nullptr);

    void showPass(const std::optional<RunningPass>& pass);
    QString text() const;
    double share() const;

private:
    ElidedLabel* _text;
    ThinBar* _bar;
};
