#pragma once

#include "services/workspace/workspace_guard.h"

#include <QWidget>

#include <chrono>
#include <optional>

class ElidedLabel;
class ThinBar;

// The companion card's unlock bar: the free time still to spend (unlocks
// left at 10 minutes each, plus what the running passes have left) against
// the session's full 20 minutes, or, while a pass runs, the pass ending first.
class FreeTime : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 150;

    explicit FreeTime(QWidget* parent = nullptr);

    // `passesTimeLeft` is the sum over all passes running now.
    void showFreeTime(int unlocksLeft, std::chrono::milliseconds passesTimeLeft,
                      const std::optional<RunningPass>& shortest);
    QString text() const;
    const ThinBar* bar() const { return _bar; }

private:
    ThinBar* _bar;
    ElidedLabel* _text;
};
