#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Compares a rendered screen or card with its reference picture,
// docs/screens/<name>.png in the source tree. Each channel of a pixel may
// differ by `tolerance`; up to `allowedShare` of the pixels may differ by more
// (edges of anti-aliased text). A missing reference is written from `actual`
// and the comparison fails, so the first run creates it and a person looks
// at it before it is committed. The rendered picture is always also written
// to <build>/screens/<name>.png, to look at when a comparison fails.
::testing::AssertionResult matchesScreenshot(const QImage& actual, const QString& name, int tolerance = 16,
                                            double allowedShare = 0.002);
