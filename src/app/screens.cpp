#include "app/screens.h"

#include "app/screen_outside.h"
#include "features/companion/companion_screen.h"
#include "features/done/done_screen.h"
#include "features/ready/ready_screen.h"
#include "features/schedule/day_schedule_screen.h"
#include "features/screen_services.h"
#include "features/session/session_screen.h"
#include "features/setup/setup_screen.h"
#include "features/start/start_screen.h"
#include "features/weeks/weeks_screen.h"

QWidget* makeScreen(ScreenId id, const ScreenContext& context, const RootActions& actions, QWidget* parent)
{
    switch (id) {
    case ScreenId::start: return new StartScreen(context, startScreenOutside(), parent);
    case ScreenId::setup: return new SetupScreen(context, setupScreenOutside(context.services.focusSession()), parent);
    case ScreenId::daySchedule: return new DayScheduleScreen(context, parent);
    case ScreenId::ready: return new ReadyScreen(context, parent);
    case ScreenId::session:
        return new SessionScreen(
            context,
            {.onObjectives = actions.onObjectives,
             .onPause = actions.onPause,
             .onBackToWork = actions.onBackToWork},
            parent);
    case ScreenId::companion:
        return new CompanionScreen(
            context,
            {.onClose = actions.onClose, .onOpen = actions.onOpen},
            parent);
    case ScreenId::done: return new DoneScreen(context, parent);
    case ScreenId::weeks: return new WeeksScreen(context, weeksScreenOutside(), parent);
    }
    return nullptr;
}
