// The window grown back from the card takes the user's very first click and
// key, given through the X server as a real mouse and keyboard would.
#include "app/companion_window.h"

#include "support/desktop/x_session.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace {

// The Ctrl+P presses that reach the program anywhere, as the shell's own
// filter sees them; one press passed up from widget to parent is one.
class CtrlPWatch : public QObject {
public:
    std::set<quint64> presses;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier && !key->isAutoRepeat())
                presses.insert(key->timestamp());
        }
        return false;
    }
};

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

class GrownBack : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "needs a display";
        button = new QPushButton(QStringLiteral("Pause"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        window.resize(560, 720);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return x.managed(id()); }, 15000));
        // On the card the same button opens the full window, as the card's own does.
        QObject::connect(button, &QPushButton::clicked, [this] {
            if (companion.compact())
                companion.suspend();
            else
                ++clicks;
        });
        qApp->installEventFilter(&keys);
    }

    void TearDown() override { qApp->removeEventFilter(&keys); }

    xcb_window_t id() { return xcb_window_t(window.windowHandle()->winId()); }

    // The card, then a click on it that grows the full window back.
    void growBackFromTheCard()
    {
        companion.enter();
        ASSERT_TRUE(waitUntil([&] { return companion.compact() && x.viewable(id()); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return button->isVisible() && window.width() < 400; }, 10000));
        clickTheButton();
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow() && window.width() > 400; }, 10000))
            << "suspended " << companion.suspended() << ", active " << window.isActiveWindow() << ", width "
            << window.width() << ", clicks " << clicks;
        ASSERT_EQ(clicks, 0);
    }

    void clickTheButton()
    {
        // Where the X server has the button now, however the window was moved.
        ASSERT_TRUE(waitUntil([&] { return x.viewable(id()); }, 10000));
        const QPoint centre = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
    }

    XSession x;
    QWidget window;
    QPushButton* button = nullptr;
    CompanionWindow companion{&window};
    CtrlPWatch keys;
    int clicks = 0;
};

TEST_F(GrownBack, TheFirstClickAndTheFirstCtrlPAreTaken)
{
    growBackFromTheCard();
    clickTheButton();
    EXPECT_TRUE(waitUntil([&] { return clicks == 1; }, 5000)) << "the first click after growing back was lost";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+p")}));
    EXPECT_TRUE(waitUntil([&] { return keys.presses.size() == 1; }, 5000)) << "the first Ctrl+P after growing back was lost";
}

} // namespace
