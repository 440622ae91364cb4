// The finish line, the finish-line check-in and the argue dialog.
#include "dialog_host.h"
#include "services/nubbo/agent_mood.h"
#include "features/dialogs/session_dialogs.h"
#include "features/widgets/elided_label.h"
#include "services/workspace/distractions.h"
#include "support/event_loop.h"
#include "support/guard_fixture.h"

#include <QCheckBox>
#include <QLabel>

namespace {

class FinishLine : public DialogHost {};

TEST_F(FinishLine, ListsTheItemsOrSaysThereAreNone)
{
    int closed = 0;
    showSessionObjectives(host.get(), {QStringLiteral("Chapter 3"), QStringLiteral("Chapter 4")}, [&] { ++closed; });
    QDialog* open = dialog(QStringLiteral("finishLineDialog"));
    ASSERT_TRUE(open);
    EXPECT_EQ(part<QLabel>(open, QStringLiteral("title"))->text(), QStringLiteral("Finished when"));
    EXPECT_EQ(part<QLabel>(open, QStringLiteral("finishLine0"))->text(), QStringLiteral("• Chapter 3"));
    EXPECT_EQ(part<QLabel>(open, QStringLiteral("finishLine1"))->text(), QStringLiteral("• Chapter 4"));
    click(open, QStringLiteral("close"));
    EXPECT_EQ(closed, 1);

    showSessionObjectives(host.get(), {}, [&] { ++closed; });
    open = dialog(QStringLiteral("finishLineDialog"));
    ASSERT_TRUE(open);
    EXPECT_EQ(part<QLabel>(open, QStringLiteral("noFinishLine"))->text(),
              QStringLiteral("No finish line was set for this session."));
    QTest::keyClick(open, Qt::Key_Escape);
    EXPECT_EQ(closed, 2);
}

class CheckIn : public DialogHost {
  protected:
    void open(const std::vector<bool>& current, const QStringList& items)
    {
        askObjectivesReached(host.get(), current, items, [this](std::vector<bool> saved) { answers.push_back(saved); });
        ASSERT_TRUE(shown());
    }
    QDialog* shown() const { return dialog(QStringLiteral("finishLineCheckIn")); }
    QCheckBox* box(int index) const { return part<QCheckBox>(shown(), QStringLiteral("objective%1").arg(index)); }

    std::vector<std::vector<bool>> answers;
};

TEST_F(CheckIn, ShortAnswersArePaddedWithFalse)
{
    open({true}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(part<QLabel>(shown(), QStringLiteral("title"))->text(), QStringLiteral("Did you reach the finish line?"));
    EXPECT_EQ(part<QLabel>(shown(), QStringLiteral("checklistHeading"))->text(), QStringLiteral("Did you get there?"));
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_FALSE(box(1)->isChecked());
    EXPECT_FALSE(box(2)->isChecked());
    EXPECT_EQ(shown()->width(), 380);
    // Closed without saving: the starting answers, padded.
    QTest::keyClick(shown(), Qt::Key_Escape);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::vector<bool>{true, false, false}));
}

TEST_F(CheckIn, SaveAnswersTheTicks)
{
    open({true, true, true}, {QStringLiteral("a"), QStringLiteral("b")});
    QTest::mouseClick(box(0), Qt::LeftButton);
    QTest::mouseClick(box(1), Qt::LeftButton);
    QTest::mouseClick(box(1), Qt::LeftButton);
    click(shown(), QStringLiteral("save"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::vector<bool>{false, true}));
}

TEST_F(CheckIn, AClickOutsideDoesNotCloseIt)
{
    open({}, {QStringLiteral("a")});
    clickOutside();
    EXPECT_TRUE(shown());
    EXPECT_TRUE(answers.empty());
}

class Argue : public DialogHost {
  protected:
    void open(const QString& title = QStringLiteral("YouTube"))
    {
        askWhyItIsTheWork(host.get(), title, [this](std::optional<QString> reason) { answers.push_back(reason); });
        ASSERT_TRUE(shown());
    }
    QDialog* shown() const { return dialog(QStringLiteral("argueDialog")); }

    std::vector<std::optional<QString>> answers;
};

TEST_F(Argue, AddItWantsAReasonThatPasses)
{
    open();
    EXPECT_EQ(part<QLabel>(shown(), QStringLiteral("title"))->text(), QStringLiteral("Why is YouTube the work?"));
    EXPECT_EQ(shown()->focusWidget(), part<QPlainTextEdit>(shown(), QStringLiteral("reasonEditor")));
    type(shown(), QStringLiteral("a b c d e f g h"));
    EXPECT_EQ(part<QLabel>(shown(), QStringLiteral("wordCount"))->text(), QStringLiteral("8 of 8 words"));
    EXPECT_FALSE(button(shown(), QStringLiteral("addIt"))->isEnabled());
    paste(shown(), QStringLiteral("  ") + goodReason + QStringLiteral("\n"));
    EXPECT_TRUE(button(shown(), QStringLiteral("addIt"))->isEnabled());
    click(shown(), QStringLiteral("addIt"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], goodReason);
}

TEST_F(Argue, ItIsntEscAndAClickOutsideLeaveItOff)
{
    open();
    click(shown(), QStringLiteral("itIsnt"));
    open();
    QTest::keyClick(shown(), Qt::Key_Escape);
    open();
    type(shown(), goodReason);
    clickOutside();
    EXPECT_FALSE(shown());
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt, std::nullopt}));
}

// Texts of any length, in any script, stay inside the dialog's width.
class LongTexts : public DialogHost {
  protected:
    // Outlives the questions still open when the test ends.
    AgentMemory memory{QString(), 0, 0};
};

const QString endless = QStringLiteral("😀 عنوان طويل جدا 📚 ") + QString(10000, u'W') + QStringLiteral(" שלום");

TEST_F(LongTexts, AreCutNotWidened)
{
    const WorkItem item(ItemKind::app, QStringLiteral("x"), endless);
    askAboutIntruder(host.get(), Intruder{item, std::nullopt, 3, false}, memory, 2, [](auto) {});
    askWhyItIsTheWork(host.get(), endless, [](auto) {});
    askBeforeQuitting(host.get(), std::chrono::minutes(30), {endless, endless}, endless, endless, false, [](auto) {});
    askObjectivesReached(host.get(), {}, {endless}, [](auto) {});
    showSessionObjectives(host.get(), {endless}, [] {});

    const std::pair<const char*, int> widths[] = {{"unlockDialog", 340},
                                                  {"argueDialog", 340},
                                                  {"quitGate", 380},
                                                  {"finishLineCheckIn", 380},
                                                  {"finishLineDialog", 340}};
    for (const auto& [name, width] : widths) {
        QDialog* open = host->findChild<QDialog*>(QString::fromLatin1(name));
        ASSERT_TRUE(open) << name;
        open->show();
        EXPECT_EQ(open->width(), width) << name;
        EXPECT_LT(open->height(), 1000) << name;
        for (ElidedLabel* label : open->findChildren<ElidedLabel*>()) {
            if (!label->text().contains(u'W'))
                continue;
            const QStringList shown = label->shownLines();
            ASSERT_FALSE(shown.isEmpty()) << name << " " << label->objectName().toStdString();
            EXPECT_TRUE(shown.last().endsWith(QStringLiteral("…"))) << name << " " << label->objectName().toStdString();
            EXPECT_EQ(label->text(), label->objectName().startsWith(QStringLiteral("finishLine"))
                                         ? QStringLiteral("• ") + endless
                                         : label->text());
        }
    }
    QDialog* gate = host->findChild<QDialog*>(QStringLiteral("quitGate"));
    paste(gate, endless);
    EXPECT_EQ(gate->width(), 380);
}

} // namespace
