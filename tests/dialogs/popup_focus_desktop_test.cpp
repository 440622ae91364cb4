// A dialog that a click outside closes, on a real X desktop under a window
// manager, while another program takes the focus: for a moment (as when the
// card grows into the full window on a busy machine) the dialog stays open;
// for good, it closes with no answer.
#include "features/dialogs/session_dialogs.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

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
    OtherProgram() : _connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        _window = xcb_generate_id(_connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _window, screen->root, 0, 0, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_map_window(_connection, _window);
        _sync();
    }
    ~OtherProgram() { xcb_disconnect(_connection); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool connected() const { return !xcb_connection_has_error(_connection); }
    void takeFocus() { giveFocus(_window); }
    void giveFocus(xcb_window_t window)
    {
        xcb_set_input_focus(_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        _sync();
    }

  private:
    // A round trip: what was asked has been carried out.
    void _sync() { free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr)); }

    xcb_connection_t* _connection;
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
        ASSERT_TRUE(other.connected());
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
