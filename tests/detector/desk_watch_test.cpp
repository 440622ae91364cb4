// The turning rules, on timelines of frame facts four frames a second.
#include "desk_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The light turns at these two levels; a luminance of 50, used in one case below, lies between the
// thresholds and leaves the state as it was.
constexpr double light = 120;
constexpr double dark = 10;

struct Step {
    int frames;  // how many frames, a quarter of a second apart, show this
    FrameFacts facts;
};

FrameFacts someone(double luminance = light)
{
    return {luminance, true, std::nullopt};
}

FrameFacts nobody(double luminance = light)
{
    return {luminance, false, std::nullopt};
}

// A false here is a verdict that no phone is in view, unlike the empty optional of someone() and
// nobody(), which stands for a frame without a verdict. Only a verdict can count towards putting
// the phone down.
FrameFacts phone(bool seen)
{
    return {light, true, seen};
}

// Every event with the frame it came at.
std::vector<std::string> play(const std::vector<Step>& steps)
{
    DeskWatch desk;
    // Starting an hour after the clock's epoch keeps a default time_point from ever equalling the
    // time of a frame.
    auto now = DeskWatch::Clock::time_point{} + 1h;
    int frame = 0;
    std::vector<std::string> heard;
    for (const Step& step : steps) {
        // The frame number and the time run on from one step to the next, so "@16" means the
        // seventeenth frame of the whole timeline, 16 × 250 ms = 4 s after the first.
        for (int i = 0; i < step.frames; ++i, ++frame, now += 250ms) {
            for (const std::string& event : desk.observe(now, step.facts))
                heard.push_back(event + "@" + std::to_string(frame));
        }
    }
    return heard;
}

}  // namespace

TEST(DeskWatch, TurnsOnlyWhenTheSceneHasChangedForAWhile)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // The expected numbers follow from the lengths of the steps. After a stray sighting at frame 9
    // the grace counts from frame 10, so NO_BODY comes at 10 + 16 = 26. With light back at frame
    // 6, LIGHT_OK needs a second (frame 10), and the grace starts only there: 26 again. The phone
    // is reported at its third sighting in a row (5, 6, 7) and dismissed three seconds after the
    // first frame without it, 9 + 12 = 21.
    const std::vector<Case> cases = {
        {"someone stays", {{30, someone()}}, {}},
        {"single missed frames flip nothing", {{5, someone()}, {1, nobody()}, {5, someone()}, {1, nobody()}, {5, someone()}}, {}},
        // Four seconds after the first frame without anyone.
        {"nobody from the start", {{20, nobody()}}, {"NO_BODY@16"}},
        {"leaves, then one stray sighting starts the grace over",
         {{3, someone()}, {6, nobody()}, {1, someone()}, {20, nobody()}},
         {"NO_BODY@26"}},
        {"back after two frames in a row, not after one",
         {{20, nobody()}, {1, someone()}, {3, nobody()}, {2, someone()}, {5, someone()}},
         {"NO_BODY@16", "BODY_BACK@25"}},
        {"a dark room turns after a second and is not judged", {{3, someone()}, {30, nobody(dark)}}, {"LOW_LIGHT@7"}},
        {"light again: the grace starts over", {{6, nobody(dark)}, {24, nobody()}}, {"LOW_LIGHT@4", "LIGHT_OK@10", "NO_BODY@26"}},
        {"luminance between the two thresholds keeps whatever it was",
         {{5, someone(50)}, {10, someone(dark)}, {10, someone(50)}, {5, someone(light)}},
         {"LOW_LIGHT@9", "LIGHT_OK@29"}},
        {"a phone held up, then put away",
         {{3, phone(false)}, {1, phone(true)}, {1, phone(false)}, {4, phone(true)}, {14, phone(false)}},
         {"PHONE_DISTRACTION@7", "ALARM_DISMISSED@21"}},
        {"darkness puts the phone down without a word",
         {{4, phone(true)}, {6, {dark, true, true}}, {4, phone(false)}},
         {"PHONE_DISTRACTION@2", "LOW_LIGHT@8"}},
        {"frames the phone model skipped change nothing", {{4, phone(true)}, {20, someone()}}, {"PHONE_DISTRACTION@2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play(c.steps), c.expected) << c.name;
}

TEST(DeskWatch, KnowsWhenTheDeskIsEmpty)
{
    DeskWatch desk;
    auto now = DeskWatch::Clock::time_point{} + 1h;
    const auto show = [&](const FrameFacts& facts, int frames) {
        for (int i = 0; i < frames; ++i, now += 250ms)
            desk.observe(now, facts);
    };
    // Sixteen frames end at 15 × 250 ms = 3.75 s; the next one falls on 4 s exactly, which already
    // counts as empty.
    show(nobody(), 16);
    EXPECT_FALSE(desk.deskEmpty()) << "a moment before the grace is up";
    show(nobody(), 1);
    EXPECT_TRUE(desk.deskEmpty());
    show(someone(), 2);
    EXPECT_FALSE(desk.deskEmpty());
}
