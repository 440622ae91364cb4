/*
 * Maps elapsed seconds to opacity and eyelid closure, and a date to a picture path, keeping no
 * state between calls.
 */
#include "app/splash_timeline.h"

#include "features/agent/agent_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace splash_timeline {

double opacity(double elapsed)
{
    double value = std::min(elapsed / 0.2, 1.0);
    // At 1.1 s this gives 0.5.
    if (elapsed > 1.0)
        value = std::clamp((1.2 - elapsed) / 0.2, 0.0, 1.0);
    return value;
}

double blink(double elapsed)
{
    double amount = 0;
    for (const double moment : blinkMoments) {
        const double distance = std::abs(elapsed - moment);
        // Halfway out, at 0.075 s, the cosine gives about 0.71; where two blinks overlap, the
        // larger wins.
        if (distance < 0.15)
            amount = std::max(amount, std::cos(distance / 0.15 * std::numbers::pi / 2));
    }
    return amount;
}

QString picture(const QDateTime& localNow)
{
    return santaSeason(localNow) ? QStringLiteral(":/agent_art_santa.png") : QStringLiteral(":/agent_art.png");
}

} // namespace splash_timeline
