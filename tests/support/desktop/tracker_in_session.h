#pragma once

#include "services/monitor/window_tracker.h"
#include "support/event_loop.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A window tracker in a compositor session of the test's own (SwaySession,
// KWinSession): the windows it lists, looked up by their unique titles.
template <typename Session>
class TrackerInSession : public testing::Test {
  protected:
    // How long a newly opened or changed window may take to be listed.
    explicit TrackerInSession(int listingMs) : _listingMs(listingMs) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        tracker = createWindowTracker();
    }

    std::optional<WindowInfo> listed(const QString& title)
    {
        for (const WindowInfo& window : tracker->allWindows())
            if (window.title == title)
                return window;
        return std::nullopt;
    }

    bool waitForListed(const QString& title, bool minimized)
    {
        return waitUntil([&] {
            const std::optional<WindowInfo> window = listed(title);
            return window && window->minimized == minimized;
        }, _listingMs);
    }

    Session session;
    std::unique_ptr<WindowTracker> tracker;

  private:
    const int _listingMs;
};
