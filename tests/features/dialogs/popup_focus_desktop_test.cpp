// A dialog that a click outside closes, on a real X desktop under a window
// manager, while another program takes the focus: for a moment (as when the
// card grows into the full window on a busy machine) the dialog stays open;
// for good, it closes with no answer.
#include "features/dialogs/session_dialogs.h"
#include "support/desktop/x_session.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Another X client, as another program is, with a small window of its own
// that the window manager leaves alone.
class OtherProgram {
  public:
    OtherProgram()
    {
        if (!_x.ok())
            return;
        _window = _x.createWindow(120, 80, true);
        _x.map(_window);
    }

    bool ready() { return _x.ok() && _x.waitFor([this] { return _x.viewable(_window); }); }
    void takeFocus() { _x.focus(_window); }
    void giveFocus(xcb_window_t window) { _x.focus(window); }

  private:
    XSession _x;
    xcb_window_t _window = XCB_WINDOW_NONE;
};

bool showing(const QPointer<QDialog>& dialog)
{
    const QDialog* shown = dialog.data();
    return shown != nullptr && shown->isVisible();
}

bool programActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

struct FocusCase {
    const char* name;
    bool focusComesBack;
};

class PopupFocus : public ::testing::TestWithParam<FocusCase> {
  protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X desktop with a window manager";
        ASSERT_TRUE(other.ready()) << "the other program's window never showed";
        window = std::make_unique<QWidget>();
        window->setGeometry(300, 150, 460, 560);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow() && programActive(); }, 10000))
            << "the window never had the focus";
    }

    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
    }

    QDialog* openPauseDialog()
    {
        askPauseReason(window.get(), [this](std::optional<QString> reason) { answers.push_back(reason); });
        auto* dialog = window->findChild<QDialog*>(QStringLiteral("pauseReasonDialog"));
        if (!dialog || !waitUntil([&] { return dialog->isVisible() && QApplication::activePopupWidget() == dialog; },
                                  10000))
            return nullptr;
        return dialog;
    }

    // Asked again now and then: a busy window manager may still be carrying
    // out an older request that gives the focus elsewhere.
    static bool moveFocus(const std::function<void()>& move, bool toProgram)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            move();
            if (waitUntil([&] { return programActive() == toProgram; }, 1000))
                return true;
        }
        return false;
    }

    OtherProgram other;
    std::unique_ptr<QWidget> window;
    std::vector<std::optional<QString>> answers;
};

TEST_P(PopupFocus, TheDialogGoesOnlyIfTheFocusStaysAway)
{
    QPointer<QDialog> dialog = openPauseDialog();
    ASSERT_TRUE(dialog) << "the pause dialog never showed";

    ASSERT_TRUE(moveFocus([&] { other.takeFocus(); }, false)) << "the program never lost the focus";
    if (GetParam().focusComesBack) {
        ASSERT_TRUE(moveFocus([&] { other.giveFocus(xcb_window_t(window->winId())); }, true))
            << "the focus never came back";
        // Longer than the program waits for the focus to come back.
        EXPECT_FALSE(waitUntil([&] { return !answers.empty(); }, 2500)) << "answered with nothing";
        EXPECT_TRUE(showing(dialog));
    } else {
        ASSERT_TRUE(waitUntil([&] { return !answers.empty(); }, 10000)) << "the dialog stayed open";
        EXPECT_EQ(answers, std::vector<std::optional<QString>>{std::nullopt});
        EXPECT_FALSE(showing(dialog));
    }
}

INSTANTIATE_TEST_SUITE_P(OtherProgram, PopupFocus,
                         ::testing::Values(FocusCase{"ForAMoment", true}, FocusCase{"ForGood", false}),
                         [](const ::testing::TestParamInfo<FocusCase>& focus) { return focus.param.name; });

} // namespace
