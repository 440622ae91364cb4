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

// An edge of the screen kept for itself is something any program can ask
// for: only the desktop session's docks and backgrounds are the desktop's.
TEST(WindowRule, OnlyTheSystemAndTheDesktopSessionsPanelsBelongToTheDesktop)
{
    struct Case {
        const char* name;
        bool system;
        bool claims;
        bool before;
        bool desktop;
    } cases[] = {
        {"the shell's own window", true, false, false, true},
        {"a panel of the session", false, true, true, true},
        {"a window saying it is a dock", false, true, false, false},
        {"a program of the session", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowTraits traits = shownAt(800, 600);
        traits.system = c.system;
        traits.claimsDesktopPart = c.claims;
        traits.startedBeforeProgram = c.before;
        EXPECT_EQ(belongsToDesktop(traits), c.desktop);
        WindowRule rule;
        const WindowRule::Time start{};
        rule.listed(1, traits, start);
        rule.endPass();
        EXPECT_EQ(rule.listed(1, traits, start + WindowRule::settleTime), !c.desktop);
    }
}

// What a person can read or watch is in, whatever its shape; what is the
// size of a tooltip, a notification or a few words is not.
TEST(WindowRule, WhatCanBeReadIsJudgedByAreaAndLargeWindowsAtOnce)
{
    struct Case {
        int width;
        int height;
        bool settled;
        bool atOnce;
    } cases[] = {
        {1924, 134, true, false},   // a strip across the screen
        {196, 1018, true, false},   // a column as narrow as a phone
        {200, 200, true, false},
        {196, 134, false, false},   // a popup's size
        {350, 100, false, false},   // a notification bubble
        {1300, 30, false, false},   // a long tooltip
        {5000, 20, false, false},   // thinner than a line of text
        {1, 1, false, false},
        {800, 600, true, true},
        {1280, 800, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        WindowRule rule;
        const WindowRule::Time start{};
        EXPECT_EQ(rule.listed(1, shownAt(c.width, c.height), start), c.atOnce);
        rule.endPass();
        EXPECT_EQ(rule.listed(1, shownAt(c.width, c.height), start + WindowRule::settleTime), c.settled);
    }
}

// The time on screen is the program's: a window that comes and goes, or is
// made anew again and again, does not start over each time.
TEST(WindowRule, AProgramIsListedOnceItHasHadSomethingOnScreenTwoSeconds)
{
    const WindowRule::Time start{};
    WindowRule rule;
    WindowTraits shown = shownAt(400, 300);
    shown.presence = 700;
    WindowTraits hidden;
    hidden.minimized = true;
    hidden.presence = 700;
    const auto pass = [&](milliseconds at, WindowHandle handle, const WindowTraits& traits) {
        const bool listed = rule.listed(handle, traits, start + at);
        rule.endPass();
        return listed;
    };
    EXPECT_FALSE(pass(0ms, 1, shown));
    EXPECT_FALSE(rule.wouldList(1, shown, start + 1999ms));
    EXPECT_TRUE(rule.wouldList(1, shown, start + 2000ms));
    EXPECT_FALSE(pass(1000ms, 1, shown));
    // Hidden for 1.2 s, then back: still the same presence.
    EXPECT_TRUE(pass(1800ms, 1, hidden));
    EXPECT_TRUE(pass(3000ms, 1, shown));
    // Another window of the same program, made now, is listed at once.
    EXPECT_TRUE(pass(3500ms, 2, shown));
    // Nothing of it on screen for longer than the settle time: it starts over.
    EXPECT_TRUE(pass(4000ms, 2, hidden));
    EXPECT_FALSE(pass(6100ms, 3, shown));
    EXPECT_TRUE(pass(8100ms, 3, shown));

    // Another program's window keeps its own time, and a window whose owner
    // is unknown stands alone.
    WindowTraits other = shownAt(400, 300);
    other.presence = 701;
    EXPECT_FALSE(pass(8100ms, 4, other));
    EXPECT_FALSE(pass(8100ms, 5, shownAt(400, 300)));
    EXPECT_FALSE(pass(9000ms, 6, shownAt(400, 300)));
    // A look between passes starts nobody's time.
    WindowTraits third = shownAt(400, 300);
    third.presence = 702;
    EXPECT_FALSE(rule.wouldList(7, third, start + 9000ms));
    EXPECT_FALSE(rule.listed(7, third, start + 12000ms));
}

}  // namespace
