// The unlock question on its own, and answering a real guard.
#include "dialog_host.h"
#include "services/nubbo/agent_mood.h"
#include "features/agent/agent_view.h"
#include "features/dialogs/session_dialogs.h"
#include "features/dialogs/unlock_dialog.h"
#include "services/workspace/distractions.h"
#include "support/event_loop.h"
#include "support/guard_fixture.h"

#include <QLabel>

using namespace std::chrono;

namespace {

const WorkItem reddit(ItemKind::site, QStringLiteral("reddit.com"), QStringLiteral("Reddit"));

class UnlockQuestion : public DialogHost {
  protected:
    void ask(int passesLeft, const WorkItem& item = reddit)
    {
        askAboutIntruder(host.get(), Intruder{item, 7, std::nullopt, false}, memory, passesLeft,
                         [this](std::optional<PermissionAnswer> answer) { answers.push_back(answer); });
        ASSERT_TRUE(shown());
    }
    UnlockDialog* shown() const { return dialog<UnlockDialog>(QStringLiteral("unlockDialog")); }
    AgentSpeaking* agent() const { return shown()->findChild<AgentSpeaking*>(QStringLiteral("agent")); }
    QString counter() const { return shown()->findChild<QLabel*>(QStringLiteral("wordCount"))->text(); }

    AgentMemory memory{QString(), 0, 0};
    std::vector<std::optional<PermissionAnswer>> answers;
};

struct Passes {
    int left;
    const char* line;
    bool unlockEnabled;
};

class PassesLeft : public UnlockQuestion, public ::testing::WithParamInterface<Passes> {};

TEST_P(PassesLeft, AreReadOutAndGateTheUnlock)
{
    ask(GetParam().left);
    EXPECT_EQ(agent()->mood(), AgentMood::suspicious);
    EXPECT_EQ(agent()->figure()->figureSize(), 110);
    EXPECT_EQ(agent()->headline(), QStringLiteral("Is Reddit part of this?"));
    EXPECT_EQ(agent()->detail(), QString::fromUtf8(GetParam().line));
    EXPECT_EQ(button(shown(), QStringLiteral("unlock"))->isEnabled(), GetParam().unlockEnabled);
    EXPECT_EQ(shown()->width(), 340);
}

INSTANTIATE_TEST_SUITE_P(Unlocks, PassesLeft,
                         ::testing::Values(Passes{2, "2 unlocks left, 10 min each.", true},
                                           Passes{1, "1 unlock left, 10 min each.", true},
                                           Passes{0, "No unlocks left this session.", false}));

TEST_F(UnlockQuestion, TheThreeAnswers)
{
    ask(2);
    EXPECT_EQ(memory.currentIntruder(), QStringLiteral("Reddit"));
    click(shown(), QStringLiteral("unlock"));
    ask(2);
    click(shown(), QStringLiteral("closeIt"));
    ask(2);
    click(shown(), QStringLiteral("itIsTheWork"));
    type(shown(), goodReason);
    click(shown(), QStringLiteral("addIt"));

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]->minutes, 10);
    EXPECT_FALSE(answers[0]->addToWork);
    EXPECT_EQ(answers[1]->minutes, 0);
    EXPECT_FALSE(answers[1]->reason);
    EXPECT_FALSE(answers[1]->addToWork);
    EXPECT_EQ(answers[2]->minutes, 0);
    EXPECT_EQ(answers[2]->reason, goodReason);
    EXPECT_TRUE(answers[2]->addToWork);
    EXPECT_FALSE(memory.currentIntruder());
}

TEST_F(UnlockQuestion, EightThinWordsCountButDoNotPass)
{
    ask(2);
    click(shown(), QStringLiteral("itIsTheWork"));
    EXPECT_TRUE(shown()->showsReason());
    EXPECT_FALSE(button(shown(), QStringLiteral("unlock"))->isVisible());
    EXPECT_EQ(counter(), QStringLiteral("0 of 8 words"));
    const QString thin = QStringLiteral("it is a b c d e f");
    ASSERT_FALSE(reasonIsGoodEnough(thin));
    type(shown(), thin);
    EXPECT_EQ(counter(), QStringLiteral("8 of 8 words"));
    EXPECT_FALSE(button(shown(), QStringLiteral("addIt"))->isEnabled());
    // Eight real words, but too few different ones.
    paste(shown(), QStringLiteral("work work work work work work work work"));
    EXPECT_EQ(counter(), QStringLiteral("8 of 8 words"));
    EXPECT_FALSE(button(shown(), QStringLiteral("addIt"))->isEnabled());

    // Back keeps the text.
    click(shown(), QStringLiteral("back"));
    EXPECT_FALSE(shown()->showsReason());
    click(shown(), QStringLiteral("itIsTheWork"));
    EXPECT_EQ(counter(), QStringLiteral("8 of 8 words"));
    EXPECT_TRUE(answers.empty());
}

TEST_F(UnlockQuestion, NobodyAnsweringIsCloseItFromEitherView)
{
    for (const bool reasonView : {false, true}) {
        ask(2);
        if (reasonView) {
            click(shown(), QStringLiteral("itIsTheWork"));
            type(shown(), QStringLiteral("typing does not restart"));
        }
        QTimer& timeout = shown()->timeout();
        EXPECT_TRUE(timeout.isActive());
        EXPECT_EQ(timeout.interval(), 45'000);
        timeout.setInterval(20);
        ASSERT_TRUE(waitUntil([&] { return answers.size() == (reasonView ? 2u : 1u); }));
        EXPECT_FALSE(shown());
        EXPECT_EQ(answers.back()->minutes, 0);
        EXPECT_FALSE(answers.back()->addToWork);
    }
}

TEST_F(UnlockQuestion, AnAnswerStopsTheClock)
{
    ask(2);
    QPointer<UnlockDialog> open = shown();
    click(open, QStringLiteral("closeIt"));
    if (open) {
        EXPECT_FALSE(open->timeout().isActive());
    }
    ASSERT_EQ(answers.size(), 1u);
}

// The guard's word on why it asks about a whole browser is read under the
// item; a question without one has no such line.
TEST_F(UnlockQuestion, SaysWhatTheGuardAddsUnderTheItem)
{
    const WorkItem firefox(ItemKind::app, QStringLiteral("firefox-esr"), QStringLiteral("Firefox"));
    const QString note = QStringLiteral("The add-on in Firefox stopped answering, so Quorvel sees only the whole window.");
    askAboutIntruder(host.get(), Intruder{firefox, std::nullopt, 7, false, note}, memory, 2,
                     [this](std::optional<PermissionAnswer> answer) { answers.push_back(answer); });
    ASSERT_TRUE(shown());
    auto* line = shown()->findChild<QLabel*>(QStringLiteral("unlockNote"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->accessibleName(), note);
    EXPECT_EQ(agent()->headline(), QStringLiteral("Is Firefox part of this?"));
    QTest::keyClick(shown(), Qt::Key_Escape);

    ask(2);
    EXPECT_EQ(shown()->findChild<QLabel*>(QStringLiteral("unlockNote")), nullptr);
}

TEST_F(UnlockQuestion, NoWindowNoQuestion)
{
    askAboutIntruder(nullptr, Intruder{reddit, 7, std::nullopt, false}, memory, 2,
                     [this](std::optional<PermissionAnswer> answer) { answers.push_back(answer); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(memory.currentIntruder());
}

TEST_F(UnlockQuestion, EscOrAWindowThatGoesAwayAnswerNothing)
{
    ask(2);
    QTest::keyClick(shown(), Qt::Key_Escape);
    ask(2);
    clickOutside();
    ASSERT_TRUE(shown()) << "a click beside the question does not close it";
    host.reset();
    ASSERT_TRUE(waitUntil([this] { return answers.size() == 2u; }));
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    EXPECT_FALSE(memory.currentIntruder());
}

// The question answering a real guard on a fake desktop.
class UnlockAnsweringTheGuard : public GuardFixture {
  protected:
    void SetUp() override
    {
        GuardFixture::SetUp();
        makeGuard();
        host.resize(560, 720);
        host.show();
        guard->askUser = [this](const Intruder& intruder, WorkspaceGuard::AnswerDone answer) {
            ++asked;
            askAboutIntruder(&host, intruder, memory, guard->passesLeft(), std::move(answer));
        };
    }
    void TearDown() override
    {
        for (QDialog* open : host.findChildren<QDialog*>())
            delete open;
        QApplication::processEvents();
        GuardFixture::TearDown();
    }
    UnlockDialog* shown() { return host.findChild<UnlockDialog*>(QStringLiteral("unlockDialog")); }

    QWidget host;
    AgentMemory memory{QString(), 0, 0};
    int asked = 0;
};

TEST_F(UnlockAnsweringTheGuard, AGoodReasonPutsTheItemOnTheListForGood)
{
    startLocked();
    const WindowHandle game = show(QStringLiteral("steam"), QStringLiteral("Steam"));
    bringToFront(game);
    tick();
    ASSERT_EQ(asked, 1);
    ASSERT_TRUE(shown());
    QTest::mouseClick(shown()->findChild<QPushButton*>(QStringLiteral("itIsTheWork")), Qt::LeftButton);
    QTest::keyClicks(shown()->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor")), goodReason);
    QTest::mouseClick(shown()->findChild<QPushButton*>(QStringLiteral("addIt")), Qt::LeftButton);

    ASSERT_EQ(keptItems.size(), 1u);
    EXPECT_EQ(keptItems[0], std::make_pair(QStringLiteral("app:steam"), goodReason));
    EXPECT_TRUE(ids(guard->allowedItems()).contains(QStringLiteral("app:steam")));
    // Shown again, over and over, long after: never asked about again.
    for (int round = 0; round < 3; ++round) {
        unminimise(game);
        bringToFront(game);
        tick(700);
    }
    EXPECT_EQ(asked, 1);
}

} // namespace
