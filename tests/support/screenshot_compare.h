#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

#include <gtest/gtest.h>

// Compares a rendered screen with its reference picture, docs/screens/<name>.png
// in the source tree. Two pixels match when no channel differs by more than
// `tolerance`; the pictures match when at most `allowedFraction` of the pixels
// do not. A missing reference is written from `image` and the check fails, so
// the first run creates it for review. On a mismatch the rendered picture is
// kept beside the build as screens/<name>.actual.png.
::testing::AssertionResult matchesScreenshot(const QImage& image, const QString& name, int tolerance = 32,
                                             double allowedFraction = 0.002);

// Shows the widget as a window of `size`, lets its layout settle, and grabs it.
QImage renderAt(QWidget& widget, QSize size);

// The part of a picture of `window` around one of its widgets, `margin`
// pixels each side: what a focus ring changes is too small a part of a whole
// screen for the whole-screen tolerance to notice.
QImage around(const QImage& picture, const QWidget& window, const QWidget& part, int margin = 16);
