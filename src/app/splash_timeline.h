#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// The splash's course over time, `elapsed` in seconds since it appeared.
namespace splash_timeline {

inline constexpr double frameSeconds = 0.041;
inline constexpr int frameMs = 41;
inline constexpr int finishMs = 1200;
inline constexpr std::array<double, 3> blinkMoments{0.35, 0.8, 0.98};

// Fades in over the first 0.2 s and out between 1.0 and 1.2 s.
double opacity(double elapsed);
// 1 exactly at a blink moment, 0 from 0.15 s before or after it.
double blink(double elapsed);
// The holiday picture until the end of 2026, the plain one afterwards.
QString picture(const QDateTime& localNow);

} // namespace splash_timeline
