#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Compares a rendered screen with its reference picture docs/screens/<name>.png.
// Pixels may differ by `tolerance` per channel (font hinting, antialiasing);
// at most `maxOffShare` of them may differ by more. A missing reference is
// written from `image` and the comparison fails, so the first run makes it and
// a person looks at it before committing. On a mismatch the rendering is
// saved beside the build as <name>.actual.png.
testing::AssertionResult matchesScreenshot(const QImage& image, const QString& name, int tolerance = 40,
                                           double maxOffShare = 0.003);
