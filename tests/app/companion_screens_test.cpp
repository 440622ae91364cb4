// The card's corner with a second screen left of the primary one, so that
// one work area begins left of (0, 0): the card goes to the corner of the
// screen the program's window is on. The screens come from the offscreen
// platform's screen list (two_screens.json).
#include "app/companion_window.h"

#include "support/event_loop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QScreen* screenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name))
            return screen;
    }
    return nullptr;
}

} // namespace

TEST(CompanionOnTwoScreens, TheCardTakesTheCornerOfTheScreenTheWindowIsOn)
{
    QScreen* primary = screenNamed("main");
    QScreen* left = screenNamed("side");
    ASSERT_NE(primary, nullptr) << "the offscreen platform was not given two_screens.json";
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(QGuiApplication::primaryScreen(), primary);
    ASSERT_EQ(left->availableGeometry(), QRect(-1280, 0, 1280, 1024));

    struct Case {
        const char* name;
        QScreen* screen;
        QPoint corner;
    };
    const Case cases[] = {
        {"the primary screen", primary, QPoint(1666, 786)},
        {"the screen left of the primary", left, QPoint(-230 - 24, 1024 - 270 - 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(CompanionWindow::mainSize);
        window.move(c.screen->geometry().topLeft() + QPoint(100, 100));
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.screen() == c.screen; }));
        CompanionWindow companion(&window);
        companion.enter();
        EXPECT_EQ(window.geometry(), QRect(c.corner, CompanionWindow::cardSize));
        EXPECT_TRUE(c.screen->availableGeometry().contains(window.geometry()));
        companion.leave({});
    }
}
