#pragma once

class QWidget;

// A compositor draws the desktop through the transparent parts of `window`.
bool compositing(const QWidget& window);
