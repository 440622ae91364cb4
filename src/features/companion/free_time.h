#pragma once

#include "features/companion/captioned_bar.h"
#include "services/workspace/workspace_guard.h"

#include <chrono>
#include <optional>

// The companion card's unlock bar: the free time still to spend (unlocks
// left at 10 minutes each, plus what the running passes have left) against
// the session's full 20 minutes, or, while a pass runs, the pass ending first.
class FreeTime : public CaptionedBar {
    Q_OBJECT
public:
    explicit FreeTime(QWidget* parent = nullptr);

    // `passesTimeLeft` is the sum over all passes running now.
    void showFreeTime(int unlocksLeft, std::chrono::milliseconds passesTimeLeft,
                      const std::optional<RunningPass>& shortest);
};
