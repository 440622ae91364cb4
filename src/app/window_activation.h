#pragma once

#include <chrono>
#include <functional>

class QWidget;

// Calls `then` once `window` is the active window, or after `patience` when
// the window manager does not make it so. A popup opened while the window's
// activation is still on its way is closed when it arrives.
void whenActive(QWidget& window, std::chrono::milliseconds patience, std::function<void()> then);
