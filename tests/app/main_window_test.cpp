/*
 * Shows a real main window and checks its size, title and placement, and that closing it only
 * calls the handler.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

TEST(MainWindow, OpensCentredAtItsSizeAndTheCloseButtonOnlyAsks)
{
    MainWindow window;
    int closeRequests = 0;
    window.setCloseHandler([&] { ++closeRequests; });
    window.showMaximized();
    // Must also undo the maximized state set just before.
    window.showCentred();
    EXPECT_EQ(window.size(), QSize(560, 720));
    EXPECT_EQ(window.minimumSize(), QSize(480, 620));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_FALSE(window.isMaximized());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Whole-pixel rounding can shift the centre by one.
    EXPECT_LE(std::abs(window.geometry().center().x() - area.center().x()), 1);

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closeRequests, 1);
}
