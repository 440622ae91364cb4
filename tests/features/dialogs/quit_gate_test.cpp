// The quit gate on its own, and driven through leaveThroughQuitGate against
// the real session engine on a real store.
#include "dialog_host.h"
#include "features/agent/agent_view.h"
#include "features/dialogs/quit_gate.h"
#include "features/dialogs/session_dialogs.h"
#include "features/theme/app_theme.h"
#include "services/session/quit_rules.h"
#include "support/event_loop.h"
#include "support/session_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QScrollArea>

using namespace std::chrono;

namespace {

class QuitGateFixture : public DialogHostOn<SessionFixture> {
  protected:
    QuitGate* gate() const { return dialog<QuitGate>(QStringLiteral("quitGate")); }
    QPushButton* button(const QString& name) const { return gate()->findChild<QPushButton*>(name); }
    QString counter() const { return gate()->findChild<QLabel*>(QStringLiteral("wordCount"))->text(); }
    void type(const QString& text) const
    {
        QTest::keyClicks(gate()->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor")), text);
    }

    // Opens the gate for the running session; `ended` gets its answer.
    void leave()
    {
        leaveThroughQuitGate(host.get(), *session, [this](bool result) { ended.push_back(result); });
        ASSERT_TRUE(gate());
    }

    // Enough words, then on to the offer.
    void explain(const QString& text = words(25))
    {
        QTest::keyClicks(gate()->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor")), text);
        QTest::mouseClick(button(QStringLiteral("thatsTheReason")), Qt::LeftButton);
        ASSERT_TRUE(gate()->showsOffer());
    }

    std::vector<bool> ended;
};

TEST_F(QuitGateFixture, WantsTwentyFiveWordsBeforeTheOffer)
{
    lockIn();
    leave();
    EXPECT_EQ(gate()->focusWidget(), gate()->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor")));
    type(words(24));
    EXPECT_EQ(counter(), QStringLiteral("24 of 25 words"));
    EXPECT_FALSE(button(QStringLiteral("thatsTheReason"))->isEnabled());
    EXPECT_EQ(button(QStringLiteral("thatsTheReason"))->text(), QStringLiteral("24 of 25 words"));
    QTest::mouseClick(button(QStringLiteral("thatsTheReason")), Qt::LeftButton);
    EXPECT_FALSE(gate()->showsOffer());

    type(QStringLiteral(" last"));
    EXPECT_EQ(counter(), QStringLiteral("25 words — that will do."));
    EXPECT_EQ(gate()->findChild<QLabel*>(QStringLiteral("wordCount"))->property("tone").toString(),
              QStringLiteral("primary"));
    EXPECT_TRUE(button(QStringLiteral("thatsTheReason"))->isEnabled());
    EXPECT_EQ(button(QStringLiteral("thatsTheReason"))->text(), QStringLiteral("That's the reason"));
    QTest::mouseClick(button(QStringLiteral("thatsTheReason")), Qt::LeftButton);
    EXPECT_TRUE(gate()->showsOffer());
    // The explanation stays in the field.
    EXPECT_EQ(wordsIn(gate()->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor"))->toPlainText()), 25);
}

TEST_F(QuitGateFixture, RunsOfSpacesAndLineBreaksSeparateButDoNotCount)
{
    lockIn();
    leave();
    QString text = QStringLiteral("   ");
    for (int i = 0; i < 25; ++i)
        text += QStringLiteral("w%1").arg(i) + (i % 3 == 0 ? QStringLiteral("  \n\n  ") : QStringLiteral("    "));
    gate()->findChild<QPlainTextEdit*>(QStringLiteral("reasonEditor"))->setPlainText(text);
    EXPECT_EQ(counter(), QStringLiteral("25 words — that will do."));
    EXPECT_TRUE(button(QStringLiteral("thatsTheReason"))->isEnabled());
}

struct Offer {
    milliseconds left;
    const char* line;
    const char* button;
};

class OfferTexts : public DialogHost, public ::testing::WithParamInterface<Offer> {};

TEST_P(OfferTexts, ReadTheHalfOfTheTimeLeft)
{
    askBeforeQuitting(host.get(), GetParam().left, {}, QStringLiteral("Chemistry"), QString(), false, [](QuitDecision) {});
    QDialog* open = dialog(QStringLiteral("quitGate"));
    ASSERT_TRUE(open);
    type(open, words(25));
    click(open, QStringLiteral("thatsTheReason"));
    auto* agent = open->findChild<AgentSpeaking*>(QStringLiteral("agent"));
    EXPECT_EQ(agent->mood(), AgentMood::cheering);
    EXPECT_EQ(agent->headline(), QStringLiteral("Do half and we'll call it."));
    EXPECT_EQ(agent->detail(), QString::fromUtf8(GetParam().line));
    EXPECT_EQ(button(open, QStringLiteral("halfItIs"))->text(), QString::fromUtf8(GetParam().button));
    EXPECT_TRUE(button(open, QStringLiteral("imDone"))->isVisible());
    EXPECT_FALSE(button(open, QStringLiteral("keepGoing"))->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    TimeLeft, OfferTexts,
    ::testing::Values(
        Offer{minutes(30), "15 min instead of 30. Sit through that and it goes down as a session, not an excuse.",
              "Half it is — 15 min"},
        Offer{seconds(45), "Under a minute to go. Sit through that and it goes down as a session, not an excuse.",
              "Half it is — finish it"},
        Offer{seconds(89), "1 min instead of 1. Sit through that and it goes down as a session, not an excuse.",
              "Half it is — 1 min"}));

TEST_F(QuitGateFixture, HalfWithAHundredSecondsLeftLeavesSixty)
{
    lockIn(50);
    tickSeconds(50 * 60 - 100);
    ASSERT_EQ(leftSeconds(), 100);
    leave();
    explain();
    QTest::mouseClick(button(QStringLiteral("halfItIs")), Qt::LeftButton);
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(leftSeconds(), 60);
    EXPECT_TRUE(session->halved());
    EXPECT_EQ(session->phase(), FocusPhase::locked);
}

// Halving is a one-time offer: a second visit to the gate says it was spent,
// and the session goes down with the length its clock really ran.
TEST_F(QuitGateFixture, HalvingIsOfferedOnceAndTheHalfIsWhatIsRecorded)
{
    lockIn(120);
    tickSeconds(10 * 60);
    leave();
    explain();
    QTest::mouseClick(button(QStringLiteral("halfItIs")), Qt::LeftButton);
    ASSERT_TRUE(session->halved());
    EXPECT_EQ(leftSeconds(), 55 * 60);
    EXPECT_EQ(session->clockMinutes(), 65);

    leave();
    explain();
    EXPECT_TRUE(button(QStringLiteral("halfItIs"))->isHidden());
    EXPECT_FALSE(button(QStringLiteral("imDone"))->isHidden());
    EXPECT_FALSE(button(QStringLiteral("keepGoing"))->isHidden());
    EXPECT_EQ(gate()->windowTitle(), QStringLiteral("You already halved it."));
    EXPECT_EQ(gate()->findChild<AgentSpeaking*>(QStringLiteral("agent"))->headline(),
              QStringLiteral("You already halved it."));
    QTest::mouseClick(button(QStringLiteral("keepGoing")), Qt::LeftButton);
    EXPECT_EQ(ended, (std::vector<bool>{false, false}));
    // Nor does the engine halve twice when asked directly.
    session->halve();
    EXPECT_EQ(leftSeconds(), 55 * 60);

    tickSeconds(55 * 60);
    ASSERT_EQ(session->phase(), FocusPhase::done);
    EXPECT_EQ(column(QStringLiteral("finished")).toInt(), 1);
    EXPECT_EQ(column(QStringLiteral("clock_minutes")).toInt(), 65);
    EXPECT_EQ(settings.longestFinished(), 65);
    EXPECT_EQ(session->focusedMinutes(), 65);
}

TEST_F(QuitGateFixture, HalfUnderAMinuteChangesNothing)
{
    lockIn(50);
    tickSeconds(50 * 60 - 45);
    leave();
    explain();
    QTest::mouseClick(button(QStringLiteral("halfItIs")), Qt::LeftButton);
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(leftSeconds(), 45);
    EXPECT_FALSE(session->halved());
}

TEST_F(QuitGateFixture, QuittingStoresTheTicksAndWritesTheExcuse)
{
    session->begin(std::nullopt, 50, {QStringLiteral("Chapter 3"), QStringLiteral("Chapter 4")},
                   QStringLiteral("Chemistry"), QStringLiteral("exam"));
    session->lockIn();
    tickSeconds(120);
    leave();
    const QString excuse = words(25) + QStringLiteral(" and that is all");
    explain(QStringLiteral("  ") + excuse + QStringLiteral("  "));
    QTest::mouseClick(gate()->findChild<QCheckBox*>(QStringLiteral("objective0")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("imDone")), Qt::LeftButton);

    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_EQ(session->phase(), FocusPhase::done);
    EXPECT_FALSE(session->finished());
    EXPECT_EQ(session->objectiveResults(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(session->resultsRecorded());
    EXPECT_EQ(column(QStringLiteral("objective_results_json")).toString(), QStringLiteral("[true,false]"));
    QFile excuses(folder.file(QStringLiteral("excuses.txt")));
    ASSERT_TRUE(excuses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(excuses.readAll()).contains(excuse));
}

TEST_F(QuitGateFixture, ClosingWithoutAnAnswerIsStaying)
{
    lockIn();
    leave();
    type(words(10));
    QTest::keyClick(gate(), Qt::Key_Escape);
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(session->phase(), FocusPhase::locked);

    leave();
    QTest::mouseClick(button(QStringLiteral("keepGoing")), Qt::LeftButton);
    EXPECT_EQ(ended, (std::vector<bool>{false, false}));

    // A click beside it does not close it.
    leave();
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(gate());
    gate()->close();
    EXPECT_EQ(ended, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(session->halved());
}

TEST_F(QuitGateFixture, ASessionThatRunsOutWhileTheGateIsOpenClosesItWithoutActing)
{
    lockIn(5);
    leave();
    explain();
    tickSeconds(5 * 60);
    EXPECT_EQ(session->phase(), FocusPhase::done);
    EXPECT_FALSE(gate());
    ASSERT_TRUE(waitUntil([this] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_TRUE(session->finished());
    EXPECT_FALSE(session->resultsRecorded());
}

TEST_F(QuitGateFixture, AWindowThatGoesAwayTakesTheGateWithItAndAnswersStay)
{
    lockIn();
    leave();
    explain();
    host.reset();
    ASSERT_TRUE(waitUntil([this] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(session->phase(), FocusPhase::locked);
}

TEST_F(QuitGateFixture, TheReminderReadsTheUsersOwnWords)
{
    session->begin(std::nullopt, 50, {}, QString(), QString());
    session->lockIn();
    leave();
    EXPECT_EQ(gate()->findChild<QLabel*>(QStringLiteral("reminderWhat"))->text(), QStringLiteral("this session"));
    EXPECT_EQ(gate()->findChild<QLabel*>(QStringLiteral("reminderWhy")), nullptr);
    auto* agent = gate()->findChild<AgentSpeaking*>(QStringLiteral("agent"));
    EXPECT_EQ(agent->mood(), AgentMood::sad);
    EXPECT_EQ(agent->headline(), QStringLiteral("Already?"));
    EXPECT_EQ(agent->detail(), QStringLiteral("Then tell me what happened, properly."));
    // Without finish-line items there is nothing to tick, and quitting stores nothing.
    explain();
    EXPECT_EQ(gate()->findChild<QCheckBox*>(QStringLiteral("objective0")), nullptr);
    QTest::mouseClick(button(QStringLiteral("imDone")), Qt::LeftButton);
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_FALSE(session->resultsRecorded());
}

} // namespace

namespace {

// Whether all of `part` can be seen inside the scrolling content's viewport.
bool wholeInViewport(QWidget* part, QScrollArea* scroll)
{
    const QRect shown(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
    return part->isVisible() && scroll->viewport()->rect().contains(shown);
}

class QuitGateLayout : public DialogHost, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override
    {
        DialogHost::SetUp();
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        (GetParam() ? AppTheme::dark() : AppTheme::light()).apply(*app);
        askBeforeQuitting(host.get(), minutes(30), {}, QStringLiteral("Chemistry"), QString(), false,
                          [](QuitDecision) {});
        gate = dialog(QStringLiteral("quitGate"));
        ASSERT_TRUE(gate);
        QApplication::processEvents();
    }

    QDialog* gate = nullptr;
};

TEST_P(QuitGateLayout, TheReasonButtonFitsItsLabelOnceTheWordsAreThere)
{
    QPushButton* reason = button(gate, QStringLiteral("thatsTheReason"));
    type(gate, words(25));
    QApplication::processEvents();
    ASSERT_EQ(reason->text(), QStringLiteral("That's the reason"));
    EXPECT_GE(reason->width(), reason->sizeHint().width());
    EXPECT_TRUE(gate->rect().contains(QRect(reason->mapTo(gate, QPoint(0, 0)), reason->size())));
}

TEST_P(QuitGateLayout, TheWordCountStaysInSightAsTheTextWraps)
{
    auto* scroll = gate->findChild<QScrollArea*>(QStringLiteral("gateScroll"));
    auto* counter = gate->findChild<QLabel*>(QStringLiteral("wordCount"));
    ASSERT_TRUE(scroll && counter);
    ASSERT_TRUE(wholeInViewport(counter, scroll));
    // Line by line, as the field grows to its most lines and then scrolls.
    for (int count : {8, 16, 30, 60}) {
        paste(gate, words(count));
        QApplication::processEvents();
        EXPECT_TRUE(wholeInViewport(counter, scroll)) << count << " words";
        EXPECT_TRUE(gate->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, QuitGateLayout, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& theme) { return theme.param ? "dark" : "light"; });

} // namespace
