#pragma once

#include <QString>

#include <vector>

enum class QuitChoice { stay, half, quit };

// What the quit gate closed with. Closing it without an answer is the default:
// stay, no reason, no answers.
struct QuitDecision {
    QuitChoice choice = QuitChoice::stay;
    QString reason;
    std::vector<bool> objectiveResults;
};
