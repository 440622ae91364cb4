// Nubbo's mood and lines for each phase of a real session, with the clock
// moved by hand.
#include "support/nubbo_world.h"

#include "services/workspace/work_item.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QStringList shortLines = {QStringLiteral("That is barely a warm-up."), QStringLiteral("Short one. Fine."),
                                QStringLiteral("We can do more than that.")};
const QStringList longLines = {QStringLiteral("Now we are talking."), QStringLiteral("Alright. Ambitious."),
                               QStringLiteral("A proper sitting, then.")};
const QStringList hugeLines = {QStringLiteral("Two and a half hours?!"), QStringLiteral("You are not serious."),
                               QStringLiteral("That is most of an afternoon.")};

QString repeat(const QString& text, int count)
{
    QString out;
    while (out.size() < count)
        out += text;
    return out.left(count);
}

// The guard holds a list on which `used` unlocks have been spent.
void spendUnlocks(NubboWorld& world, int used)
{
    world.guard.resumeLocked(Workspace::restore({{QStringLiteral("app:gedit"), QStringLiteral("gedit")}}, used, {}),
                             world.session.what(), {});
}

QList<WindowInfo> editorWindows(int count)
{
    QList<WindowInfo> windows;
    for (int i = 0; i < count; ++i) {
        const QString program = QStringLiteral("editor%1").arg(i);
        windows.append(WindowInfo{WindowHandle(100 + i), QStringLiteral("notes - ") + program, program,
                                  QStringLiteral("/usr/bin/") + program});
    }
    return windows;
}

}  // namespace

// ---- setup ----

struct SetupCase {
    const char* name;
    QString lastContext;
    int longest;
    int finished;
    std::optional<int> pending;
    AgentMood mood;
    QStringList headlines;  // any one of them
    QString detail;
};

void PrintTo(const SetupCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetupLines : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupLines, FollowTheMemoryAndTheChosenLength)
{
    const SetupCase& c = GetParam();
    NubboWorld world;
    AgentMemory memory(c.lastContext, c.longest, c.finished, world.clock);
    const AgentState state = readAgent(world.session, memory, c.pending);
    EXPECT_EQ(state.mood, c.mood);
    EXPECT_TRUE(c.headlines.contains(state.headline)) << state.headline.toStdString();
    EXPECT_EQ(state.detail, c.detail);
}

const QString greetingFirst = QStringLiteral("Right. What are we on?");
const QString greetingFirstDetail = QStringLiteral("Pick a length and tell me what you're studying.");

INSTANTIATE_TEST_SUITE_P(
    Table, SetupLines,
    ::testing::Values(
        SetupCase{"firstRun", {}, 0, 0, {}, AgentMood::greeting, {greetingFirst}, greetingFirstDetail},
        SetupCase{"backWithContext",
                  QStringLiteral("Thermodynamics"),
                  50,
                  3,
                  {},
                  AgentMood::greeting,
                  {QStringLiteral("Back again.")},
                  QStringLiteral("Last time: Thermodynamics. 3 finished so far.")},
        SetupCase{"backWithoutContext",
                  {},
                  50,
                  3,
                  {},
                  AgentMood::greeting,
                  {QStringLiteral("Back again.")},
                  QStringLiteral("3 sessions finished so far.")},
        // A subject that looks like a placeholder is shown as typed.
        SetupCase{"contextKeptVerbatim",
                  QStringLiteral("Chapter %2 and %1"),
                  50,
                  2,
                  {},
                  AgentMood::greeting,
                  {QStringLiteral("Back again.")},
                  QStringLiteral("Last time: Chapter %2 and %1. 2 finished so far.")},
        SetupCase{"sixteenIsOrdinary", {}, 0, 0, 16, AgentMood::greeting, {greetingFirst}, greetingFirstDetail},
        SetupCase{"eightyNineIsOrdinary",
                  {},
                  0,
                  2,
                  89,
                  AgentMood::greeting,
                  {QStringLiteral("Back again.")},
                  QStringLiteral("2 sessions finished so far.")},
        SetupCase{"fifteenIsShort", {}, 0, 0, 15, AgentMood::listening, shortLines, QStringLiteral("It still counts.")},
        SetupCase{"fiveIsShort", {}, 0, 4, 5, AgentMood::listening, shortLines, QStringLiteral("It still counts.")},
        SetupCase{"ninetyIsLong",
                  {},
                  0,
                  0,
                  90,
                  AgentMood::impressed,
                  longLines,
                  QStringLiteral("Still only two unlocks, mind.")},
        SetupCase{"oneFortyNineIsLong",
                  {},
                  200,
                  0,
                  149,
                  AgentMood::impressed,
                  longLines,
                  QStringLiteral("Still only two unlocks, mind.")},
        SetupCase{
            "hugeWithNoRecord", {}, 0, 0, 150, AgentMood::amazed, hugeLines, QStringLiteral("I will hold you to it.")},
        SetupCase{"hugeBeyondTheRecord",
                  {},
                  120,
                  1,
                  150,
                  AgentMood::amazed,
                  hugeLines,
                  QStringLiteral("Your longest yet is 120 minutes.")},
        SetupCase{"hugeEqualToTheRecord",
                  {},
                  150,
                  1,
                  150,
                  AgentMood::amazed,
                  hugeLines,
                  QStringLiteral("I will hold you to it.")},
        SetupCase{"hugeBelowTheRecord",
                  {},
                  240,
                  1,
                  200,
                  AgentMood::amazed,
                  hugeLines,
                  QStringLiteral("I will hold you to it.")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LengthLines, AKindKeepsItsLineWhileAnotherKindIsDrawn)
{
    NubboWorld world;
    AgentMemory& memory = world.memory;
    const QString shortLine = readAgent(world.session, memory, 10).headline;
    EXPECT_EQ(readAgent(world.session, memory, 12).headline, shortLine);
    const QString longLine = readAgent(world.session, memory, 100).headline;
    EXPECT_TRUE(longLines.contains(longLine));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(readAgent(world.session, memory, 100 + i).headline, longLine);
    EXPECT_EQ(readAgent(world.session, memory, 5).headline, shortLine);
    const QString hugeLine = readAgent(world.session, memory, 180).headline;
    EXPECT_EQ(readAgent(world.session, memory, 15).headline, shortLine);
    EXPECT_EQ(readAgent(world.session, memory, 90).headline, longLine);
    EXPECT_EQ(readAgent(world.session, memory, 240).headline, hugeLine);
    EXPECT_EQ(memory.picks().size(), 3);
}

TEST(LengthLines, AKeptLineThatIsNotOneOfTheLinesIsDrawnAgain)
{
    NubboWorld world;
    world.memory.picks().insert(QStringLiteral("short"), QStringLiteral("An old line."));
    const QString line = readAgent(world.session, world.memory, 10).headline;
    EXPECT_TRUE(shortLines.contains(line));
    EXPECT_EQ(world.memory.picks().value(QStringLiteral("short")), line);
}

TEST(LengthLines, EachRunDrawsItsOwnLine)
{
    NubboWorld world;
    QSet<QString> drawn;
    for (int run = 0; run < 60; ++run) {
        AgentMemory memory(QString(), 0, 0, world.clock);
        drawn.insert(readAgent(world.session, memory, 10).headline);
    }
    EXPECT_EQ(drawn.size(), 3);
}

TEST(AgentMemory, RefreshRereadsWhatTheLastSessionWrote)
{
    NubboWorld world;
    world.settings.setSessionsFinished(4);
    world.settings.setLastContext(QStringLiteral("Latin verbs"));
    world.settings.setLongestFinished(90);
    world.memory.picks().insert(QStringLiteral("short"), shortLines.first());
    world.memory.refresh(world.settings);
    EXPECT_EQ(world.memory.sessionsFinished(), 4);
    EXPECT_EQ(world.memory.lastContext(), QStringLiteral("Latin verbs"));
    EXPECT_EQ(world.memory.longestFinished(), 90);
    EXPECT_EQ(world.memory.picks().value(QStringLiteral("short")), shortLines.first());
    EXPECT_EQ(readAgent(world.session, world.memory).detail,
              QStringLiteral("Last time: Latin verbs. 4 finished so far."));
}

// ---- getting ready ----

struct ReadyCase {
    const char* name;
    QString what;
    int windows;
    QString headline;
    QString detail;
};

void PrintTo(const ReadyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadyLines : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(ReadyLines, NameTheSubjectAndCountTheList)
{
    const ReadyCase& c = GetParam();
    NubboWorld world;
    world.windows = editorWindows(c.windows);
    world.begin(50, c.what);
    world.guard.check(world.clock.now());
    ASSERT_EQ(world.guard.allowedItems().size(), c.windows);
    const AgentState state = readAgent(world.session, world.memory);
    EXPECT_EQ(state.mood, AgentMood::gettingReady);
    EXPECT_EQ(state.headline, c.headline);
    EXPECT_EQ(state.detail, c.detail);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadyLines,
    ::testing::Values(
        ReadyCase{"nothingYet", QStringLiteral("Biology"), 0, QStringLiteral("Open what you need for Biology."),
                  QStringLiteral("I'm writing down everything you open.")},
        ReadyCase{"oneThing", QStringLiteral("  Biology  "), 1, QStringLiteral("Open what you need for Biology."),
                  QStringLiteral("Got 1 thing on the list.")},
        ReadyCase{"twoThings", QStringLiteral("Biology"), 2, QStringLiteral("Open what you need for Biology."),
                  QStringLiteral("Got 2 things on the list.")},
        ReadyCase{"blankSubject", QStringLiteral("   "), 3, QStringLiteral("Open what you need."),
                  QStringLiteral("Got 3 things on the list.")},
        ReadyCase{"fortyCharacters", repeat(QStringLiteral("abcdefghij"), 40), 0,
                  QStringLiteral("Open what you need for ") + repeat(QStringLiteral("abcdefghij"), 40) +
                      QStringLiteral("."),
                  QStringLiteral("I'm writing down everything you open.")},
        ReadyCase{"fortyOneCharacters", repeat(QStringLiteral("abcdefghij"), 41), 0,
                  QStringLiteral("Open what you need for ") + repeat(QStringLiteral("abcdefghij"), 38) +
                      QStringLiteral("…."),
                  QStringLiteral("I'm writing down everything you open.")}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- locked ----

struct LockedCase {
    const char* name;
    QString what;
    std::function<void(NubboWorld&)> arrange;  // after a 50-minute lock-in at 9:00
    AgentMood mood;
    QString headline;
    QString detail;
};

void PrintTo(const LockedCase& c, std::ostream* os)
{
    *os << c.name;
}

class LockedLines : public ::testing::TestWithParam<LockedCase> {};

TEST_P(LockedLines, TakeTheFirstRuleThatHolds)
{
    const LockedCase& c = GetParam();
    NubboWorld world;
    world.lockIn(50, c.what);
    c.arrange(world);
    const AgentState state = readAgent(world.session, world.memory);
    EXPECT_EQ(state.mood, c.mood);
    EXPECT_EQ(state.headline, c.headline);
    EXPECT_EQ(state.detail, c.detail);
    // However often a screen asks, the answer stays.
    EXPECT_EQ(readAgent(world.session, world.memory), state);
}

const QString chem = QStringLiteral("Organic chemistry");

void away(NubboWorld& w)
{
    w.detector("NO_BODY");
    w.tickSeconds(1);
}
void phoneUp(NubboWorld& w)
{
    w.session.phoneSeen();
}
void asking(NubboWorld& w)
{
    w.memory.sawIntruder(QStringLiteral("YouTube"));
}
void leftSeconds(NubboWorld& w, int seconds)
{
    w.clock.set(*w.session.deadline());
    w.clock.advanceSecs(-seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockedLines,
    ::testing::Values(
        LockedCase{"plain", chem, [](NubboWorld&) {}, AgentMood::locked, QStringLiteral("Locked. Organic chemistry."),
                   QStringLiteral("Everything else has to ask me.")},
        LockedCase{"plainBlankSubject", QStringLiteral(" "), [](NubboWorld&) {}, AgentMood::locked,
                   QStringLiteral("Locked."), QStringLiteral("Everything else has to ask me.")},
        LockedCase{"plainFortyOneCharacters", repeat(QStringLiteral("abcdefghij"), 41), [](NubboWorld&) {},
                   AgentMood::locked, QStringLiteral("Locked. ") + repeat(QStringLiteral("abcdefghij"), 38) +
                                          QStringLiteral("…."),
                   QStringLiteral("Everything else has to ask me.")},
        LockedCase{"plainFortyCharacters", repeat(QStringLiteral("abcdefghij"), 40), [](NubboWorld&) {},
                   AgentMood::locked, QStringLiteral("Locked. ") + repeat(QStringLiteral("abcdefghij"), 40) +
                                          QStringLiteral("."),
                   QStringLiteral("Everything else has to ask me.")},
        LockedCase{"awayOutranksEverything", chem,
                   [](NubboWorld& w) {
                       leftSeconds(w, 120);
                       phoneUp(w);
                       asking(w);
                       away(w);
                   },
                   AgentMood::away, QStringLiteral("Where did you go?"), QStringLiteral("The clock is still running.")},
        LockedCase{"phoneOutranksTheQuestion", chem,
                   [](NubboWorld& w) {
                       leftSeconds(w, 120);
                       asking(w);
                       phoneUp(w);
                   },
                   AgentMood::phone, QStringLiteral("Put it down."), QStringLiteral("I saw the phone.")},
        LockedCase{"phoneCountsSightings", chem,
                   [](NubboWorld& w) {
                       phoneUp(w);
                       w.session.phoneGone();
                       phoneUp(w);
                   },
                   AgentMood::phone, QStringLiteral("Put it down."), QStringLiteral("That's 2 times now.")},
        LockedCase{"questionOutranksNearlyThere", chem,
                   [](NubboWorld& w) {
                       leftSeconds(w, 120);
                       asking(w);
                   },
                   AgentMood::suspicious, QStringLiteral("Is YouTube the work?"),
                   QStringLiteral("It wasn't on the list.")},
        LockedCase{"questionClosed", chem,
                   [](NubboWorld& w) {
                       asking(w);
                       w.memory.clearIntruder();
                   },
                   AgentMood::locked, QStringLiteral("Locked. Organic chemistry."),
                   QStringLiteral("Everything else has to ask me.")},
        LockedCase{"fiveFiftyNineLeft", chem, [](NubboWorld& w) { leftSeconds(w, 5 * 60 + 59); }, AgentMood::cheering,
                   QStringLiteral("Nearly there."), QStringLiteral("6 min — don't stop now.")},
        LockedCase{"sixMinutesLeft", chem, [](NubboWorld& w) { leftSeconds(w, 6 * 60); }, AgentMood::deepFocus,
                   QStringLiteral("This is going well."),
                   QStringLiteral("Half way, nothing has pulled you off Organic chemistry.")},
        LockedCase{"oneSecondLeft", chem, [](NubboWorld& w) { leftSeconds(w, 1); }, AgentMood::cheering,
                   QStringLiteral("Nearly there."), QStringLiteral("1 min — don't stop now.")},
        LockedCase{"exactlyHalfWay", chem, [](NubboWorld& w) { w.clock.advanceSecs(25 * 60); }, AgentMood::locked,
                   QStringLiteral("Locked. Organic chemistry."), QStringLiteral("Everything else has to ask me.")},
        LockedCase{"pastHalfWay", chem, [](NubboWorld& w) { w.clock.advanceSecs(25 * 60 + 1); }, AgentMood::deepFocus,
                   QStringLiteral("This is going well."),
                   QStringLiteral("Half way, nothing has pulled you off Organic chemistry.")},
        LockedCase{"pastHalfWayBlankSubject", QString(), [](NubboWorld& w) { w.clock.advanceSecs(30 * 60); },
                   AgentMood::deepFocus, QStringLiteral("This is going well."),
                   QStringLiteral("Half way, nothing has pulled you off.")},
        LockedCase{"pastHalfWayAfterAPhone", chem,
                   [](NubboWorld& w) {
                       phoneUp(w);
                       w.session.phoneGone();
                       w.clock.advanceSecs(30 * 60);
                   },
                   AgentMood::locked, QStringLiteral("Locked. Organic chemistry."),
                   QStringLiteral("Everything else has to ask me.")},
        LockedCase{"pastHalfWayAfterAnUnlock", chem,
                   [](NubboWorld& w) {
                       spendUnlocks(w, 1);
                       w.clock.advanceSecs(30 * 60);
                   },
                   AgentMood::locked, QStringLiteral("One unlock left."), QStringLiteral("Spend it carefully.")},
        LockedCase{"bothUnlocksSpent", chem, [](NubboWorld& w) { spendUnlocks(w, 2); }, AgentMood::locked,
                   QStringLiteral("No unlocks left."), QStringLiteral("From here it's the work or nothing.")}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- done ----

struct DoneCase {
    const char* name;
    int minutes;
    QString what;
    std::function<void(NubboWorld&)> run;  // from the lock-in at 9:00 to the end
    AgentMood mood;
    QString headline;
    QString detail;
};

void PrintTo(const DoneCase& c, std::ostream* os)
{
    *os << c.name;
}

class DoneLines : public ::testing::TestWithParam<DoneCase> {};

TEST_P(DoneLines, JudgeTheWholeSession)
{
    const DoneCase& c = GetParam();
    NubboWorld world;
    world.lockIn(c.minutes, c.what);
    c.run(world);
    ASSERT_EQ(world.session.phase(), FocusPhase::done);
    const AgentState state = readAgent(world.session, world.memory);
    EXPECT_EQ(state.mood, c.mood);
    EXPECT_EQ(state.headline, c.headline);
    EXPECT_EQ(state.detail, c.detail);
}

// Second by second until the tick at the deadline stops the session.
void runOut(NubboWorld& w)
{
    for (int i = 0; i < 240 * 60 && w.session.phase() == FocusPhase::locked; ++i)
        w.tickSeconds(1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DoneLines,
    ::testing::Values(
        DoneCase{"cleanRun", 50, chem,
                 [](NubboWorld& w) {
                     w.clock.advanceSecs(3);
                     w.session.tick();
                     w.clock.set(*w.session.deadline());
                     w.session.stop(true);
                 },
                 AgentMood::proud, QStringLiteral("Clean run."), QStringLiteral("50 minutes, nothing got through.")},
        DoneCase{"cleanRunOut", 5, chem, runOut, AgentMood::proud, QStringLiteral("Clean run."),
                 QStringLiteral("5 minutes, nothing got through.")},
        DoneCase{"onePhoneSighting", 50, chem,
                 [](NubboWorld& w) {
                     w.session.phoneSeen();
                     w.session.phoneGone();
                     w.clock.set(*w.session.deadline());
                     w.session.stop(true);
                 },
                 AgentMood::proud, QStringLiteral("You finished it."),
                 QStringLiteral("50 minutes on Organic chemistry.")},
        DoneCase{"notCleanBlankSubject", 50, QString(),
                 [](NubboWorld& w) {
                     w.session.phoneSeen();
                     w.clock.set(*w.session.deadline());
                     w.session.stop(true);
                 },
                 AgentMood::proud, QStringLiteral("You finished it."), QStringLiteral("50 minutes.")},
        DoneCase{"awayForAWhile", 50, chem,
                 [](NubboWorld& w) {
                     w.detector("NO_BODY");
                     w.tickSeconds(3);
                     w.detector("BODY_BACK");
                     w.tickSeconds(1);
                     w.clock.set(*w.session.deadline());
                     w.session.stop(true);
                 },
                 AgentMood::proud, QStringLiteral("You finished it."),
                 QStringLiteral("50 minutes on Organic chemistry.")},
        DoneCase{"pausesCountAsTimeSpent", 50, chem,
                 [](NubboWorld& w) {
                     w.clock.advanceSecs(60);
                     w.session.pause(QStringLiteral("door"));
                     w.clock.advanceSecs(5 * 60);
                     w.session.resumeTimer();
                     w.clock.set(*w.session.deadline());
                     w.session.stop(true);
                 },
                 AgentMood::proud, QStringLiteral("Clean run."), QStringLiteral("55 minutes, nothing got through.")},
        DoneCase{"quitEarly", 50, chem,
                 [](NubboWorld& w) {
                     w.clock.advanceSecs(20 * 60 + 59);
                     w.session.stop(false, QStringLiteral("tired"));
                 },
                 AgentMood::sad, QStringLiteral("You stopped early."), QStringLiteral("20 of 50 minutes.")},
        DoneCase{"halvedAndRunOut", 5, chem,
                 [](NubboWorld& w) {
                     w.session.halve();
                     runOut(w);
                 },
                 AgentMood::sad, QStringLiteral("You stopped early."), QStringLiteral("2 of 5 minutes.")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AgentAsks, NamesTheItemUnlessItIsAVideo)
{
    EXPECT_EQ(agentAsks(WorkItem(ItemKind::app, QStringLiteral("gimp"), QStringLiteral("GIMP"))),
              QStringLiteral("Is GIMP part of this?"));
    EXPECT_EQ(agentAsks(WorkItem(ItemKind::site, QStringLiteral("reddit.com"), QStringLiteral("reddit.com"))),
              QStringLiteral("Is reddit.com part of this?"));
    EXPECT_EQ(agentAsks(WorkItem(ItemKind::video, QStringLiteral("abc123"), QStringLiteral("Lofi beats"))),
              QStringLiteral("This video — part of the work?"));
}
