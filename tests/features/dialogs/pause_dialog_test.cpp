#include "dialog_host.h"
#include "features/dialogs/session_dialogs.h"

#include <QLineEdit>

#include <optional>
#include <vector>

namespace {

class PauseDialog : public DialogHost {
  protected:
    void open()
    {
        askPauseReason(host.get(), [this](std::optional<QString> reason) { answers.push_back(reason); });
        ASSERT_TRUE(dialog(QStringLiteral("pauseReasonDialog")));
    }
    QDialog* shown() const { return dialog(QStringLiteral("pauseReasonDialog")); }
    QLineEdit* field() const { return shown()->findChild<QLineEdit*>(QStringLiteral("pauseReason")); }

    std::vector<std::optional<QString>> answers;
};

TEST_F(PauseDialog, ABlankReasonCannotPause)
{
    open();
    EXPECT_EQ(shown()->focusWidget(), field());
    EXPECT_FALSE(button(shown(), QStringLiteral("pause"))->isEnabled());
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClicks(field(), QStringLiteral("    "));
    EXPECT_FALSE(button(shown(), QStringLiteral("pause"))->isEnabled());
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClick(field(), Qt::Key_Enter);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(answers.empty());
}

TEST_F(PauseDialog, PauseAndEnterAnswerTheTrimmedReason)
{
    open();
    QTest::keyClicks(field(), QStringLiteral("  the doorbell  "));
    EXPECT_TRUE(button(shown(), QStringLiteral("pause"))->isEnabled());
    click(shown(), QStringLiteral("pause"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], QStringLiteral("the doorbell"));

    open();
    QTest::keyClicks(field(), QStringLiteral("lunch"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], QStringLiteral("lunch"));
}

TEST_F(PauseDialog, AReasonIsCutAtTwoHundredCharacters)
{
    open();
    QTest::keyClicks(field(), QString(201, u'a'));
    EXPECT_EQ(field()->text().size(), 200);
    click(shown(), QStringLiteral("pause"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->size(), 200);
}

TEST_F(PauseDialog, CancelEscAndAClickOutsideGiveNoPause)
{
    open();
    QTest::keyClicks(field(), QStringLiteral("lunch"));
    click(shown(), QStringLiteral("cancel"));
    open();
    QTest::keyClicks(field(), QStringLiteral("lunch"));
    QTest::keyClick(field(), Qt::Key_Escape);
    open();
    QTest::keyClicks(field(), QStringLiteral("lunch"));
    clickOutside();
    EXPECT_FALSE(shown());
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt, std::nullopt}));
}

} // namespace
