#pragma once

#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard.h"

#include <QSet>

#include <memory>
#include <vector>

// The real window tracker with the guard's hands on it watched: a window is
// judged when the guard asks about it or puts it away. Questions are recorded
// and left unanswered.
struct WatchedTracker {
    std::unique_ptr<WindowTracker> tracker = createWindowTracker();
    QSet<WindowHandle> judged;
    std::vector<Intruder> asked;

    // The desktop to hand the guard; it must not outlive this.
    GuardDesktop desktop();
    // Makes this the one the guard asks.
    void hearQuestionsOf(WorkspaceGuard& guard);
};
