#pragma once

#include "features/screen_context.h"

#include <functional>

class QWidget;

// Every screen the root can show, one per phase (and per start mode in setup,
// per window mode when locked), and "Your weeks" over the screens outside a session.
enum class ScreenId { start, setup, daySchedule, ready, session, companion, done, weeks };

// What the root hands to the screens that act on the window: the session
// screen's finish-line, pause and back-to-work controls, the companion card's
// close and open buttons.
struct RootActions {
    std::function<void()> onObjectives;
    std::function<void()> onPause;
    std::function<void()> onBackToWork;
    std::function<void()> onClose;
    std::function<void()> onOpen;
};

// Builds a screen; the root owns it through `parent`.
QWidget* makeScreen(ScreenId id, const ScreenContext& context, const RootActions& actions, QWidget* parent);
