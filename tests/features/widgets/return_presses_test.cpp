// Return and Enter on real widgets: the focused button goes, whatever kind it
// is and wherever it sits; text fields, held modifiers and disabled buttons
// keep what Return meant before.
#include "features/dialogs/session_dialogs.h"
#include "features/widgets/return_presses.h"
#include "features/widgets/toggle_switch.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

class ReturnPresses : public ::testing::Test {
  protected:
    void SetUp() override
    {
        letReturnPressFocusedButtons(*QCoreApplication::instance());
        auto* column = new QVBoxLayout(&window);
        for (QAbstractButton* button : buttons())
            column->addWidget(button);
        column->addWidget(field);
        tool->setText(QStringLiteral("Tool"));
        for (QAbstractButton* button : buttons())
            QObject::connect(button, &QAbstractButton::clicked, [this, button] { pressed << button; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QList<QAbstractButton*> buttons() const { return {push, tool, toggle}; }

    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(target->window()));
        QApplication::setActiveWindow(target->window());
        target->setFocus();
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, key, held);
        QApplication::processEvents();
    }

    QWidget window;
    QPushButton* push = new QPushButton(QStringLiteral("Next"));
    QToolButton* tool = new QToolButton;
    ToggleSwitch* toggle = new ToggleSwitch;
    QLineEdit* field = new QLineEdit;
    QList<QAbstractButton*> pressed;
};

TEST_F(ReturnPresses, ReturnAndTheKeypadsEnterPressEveryKindOfButton)
{
    for (QAbstractButton* button : buttons()) {
        press(button, Qt::Key_Return);
        press(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(pressed, (QList<QAbstractButton*>{button, button})) << button->metaObject()->className();
        pressed.clear();
    }
    // Pressed twice, the switch is back where it was.
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(ReturnPresses, LeavesWhatReturnMeansElsewhere)
{
    press(push, Qt::Key_Return, Qt::ControlModifier);
    press(push, Qt::Key_Return, Qt::ShiftModifier);
    press(field, Qt::Key_Return);
    push->setEnabled(false);
    push->setFocus();
    QTest::keyClick(push, Qt::Key_Return);
    EXPECT_TRUE(pressed.isEmpty());
    // Installing it twice does not press twice.
    letReturnPressFocusedButtons(*QCoreApplication::instance());
    press(tool, Qt::Key_Return);
    EXPECT_EQ(pressed, QList<QAbstractButton*>{tool});
}

TEST_F(ReturnPresses, TheQuitGatesButtonsGoOnReturn)
{
    std::optional<QuitDecision> answer;
    askBeforeQuitting(&window, minutes(30), {}, QStringLiteral("Chemistry"), QString(), false,
                      [&answer](QuitDecision decision) { answer = decision; });
    auto* gate = window.findChild<QDialog*>(QStringLiteral("quitGate"));
    ASSERT_TRUE(gate);
    press(gate->findChild<QPushButton*>(QStringLiteral("keepGoing")), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->choice, QuitChoice::stay);
}

} // namespace
