// The rule every tracker shares, on hand-given times: which windows belong to
// the desktop, and how long a window must have been on screen.
#include "services/monitor/window_tracker_rule.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

WindowTraits shownAt(int width, int height)
{
    WindowTraits traits;
    traits.width = width;
    traits.height = height;
    return traits;
}

TEST(WindowRule, OnlyTheSystemAndPanelsThatActAsOneBelongToTheDesktop)
{
    struct Case {
        const char* name;
        bool system;
        bool claims;
        bool reserves;
        bool before;
        bool desktop;
    } cases[] = {
        {"the shell's own window", true, false, false, false, true},
        {"a panel keeping an edge", false, true, true, false, true},
        {"a panel of the session", false, true, false, true, true},
        {"a window saying it is a dock", false, true, false, false, false},
        {"a program of the session", false, false, false, true, false},
        {"a plain window keeping an edge", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowTraits traits = shownAt(800, 600);
        traits.system = c.system;
        traits.claimsDesktopPart = c.claims;
        traits.reservesSpace = c.reserves;
        traits.startedBeforeProgram = c.before;
        EXPECT_EQ(belongsToDesktop(traits), c.desktop);
        WindowRule rule;
        const WindowRule::Time start{};
        rule.listed(1, traits, start);
        rule.endPass();
        EXPECT_EQ(rule.listed(1, traits, start + WindowRule::settleTime), !c.desktop);
    }
}

TEST(WindowRule, AWindowIsListedOnceItHasBeenOnScreenTwoSecondsAtAUsableSize)
{
    const WindowRule::Time start{};
    WindowRule rule;
    const WindowTraits usable = shownAt(WindowRule::usableWidth, WindowRule::usableHeight);
    const WindowTraits narrow = shownAt(WindowRule::usableWidth - 1, 1000);
    const WindowTraits low = shownAt(1000, WindowRule::usableHeight - 1);
    WindowTraits minimised;
    minimised.minimized = true;

    const auto pass = [&](milliseconds at, const WindowTraits& traits) {
        const bool listed = rule.listed(1, traits, start + at);
        rule.endPass();
        return listed;
    };
    EXPECT_FALSE(pass(0ms, usable));
    EXPECT_FALSE(rule.wouldList(1, usable, start + 1999ms));
    EXPECT_TRUE(rule.wouldList(1, usable, start + 2000ms));
    EXPECT_FALSE(pass(1999ms, usable));
    EXPECT_TRUE(pass(2000ms, usable));
    EXPECT_FALSE(pass(2500ms, narrow));
    EXPECT_FALSE(pass(2500ms, low));
    // Off screen for one pass (too small, or minimised, which is listed):
    // back on screen, it starts over.
    EXPECT_FALSE(pass(3000ms, usable));
    EXPECT_TRUE(pass(3500ms, minimised));
    EXPECT_FALSE(pass(5000ms, usable));
    EXPECT_TRUE(pass(7000ms, usable));
    // A look between passes starts nobody's time.
    EXPECT_FALSE(rule.wouldList(2, usable, start + 7000ms));
    EXPECT_FALSE(rule.listed(2, usable, start + 9000ms));
}

}  // namespace
