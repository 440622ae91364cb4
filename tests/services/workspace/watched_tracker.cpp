#include "watched_tracker.h"

GuardDesktop WatchedTracker::desktop()
{
    return GuardDesktop{[this] { return tracker->getActiveWindow(); }, [this] { return tracker->allWindows(); },
                        [this](WindowHandle handle) {
                            judged.insert(handle);
                            tracker->minimize(handle);
                        },
                        [this](WindowHandle handle) { tracker->restore(handle); }};
}

void WatchedTracker::hearQuestionsOf(WorkspaceGuard& guard)
{
    guard.askUser = [this](const Intruder& intruder, WorkspaceGuard::AnswerDone done) {
        asked.push_back(intruder);
        if (intruder.handle)
            judged.insert(*intruder.handle);
        done(std::nullopt);
    };
}
