#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The keyboard alone, as the window system delivers it: every key goes to the
// widget that holds the focus now, whatever window that is.
namespace keyboard {

inline QWidget* holder()
{
    return QApplication::focusWidget();
}

inline QString holderName()
{
    return holder() ? holder()->objectName() : QString();
}

inline void press(int key, Qt::KeyboardModifiers held = Qt::NoModifier)
{
    QWidget* focused = holder();
    ASSERT_NE(focused, nullptr) << "nothing has the keyboard";
    QTest::keyClick(focused, Qt::Key(key), held);
    QCoreApplication::processEvents();
}

inline void type(const QString& text)
{
    QWidget* focused = holder();
    ASSERT_NE(focused, nullptr) << "nothing has the keyboard";
    QTest::keyClicks(focused, text);
}

// Waits until the keyboard is inside `window`, as it is once the window
// system has brought that window forward.
inline bool arrivesIn(QWidget* window)
{
    window->activateWindow();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (holder() && holder()->window() == window)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Tab (or Shift+Tab) until the named widget has the keyboard; false when
// a long round never reached it.
inline bool tabTo(const QString& name, bool backwards = false)
{
    for (int i = 0; i < 60; ++i) {
        if (holderName() == name)
            return true;
        press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

} // namespace keyboard
