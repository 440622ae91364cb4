/*
 * Turns the day's minutes and the goal into a share, a colour and a caption for the inherited bar.
 */
#include "features/companion/anchor.h"

#include "data/journal.h"
#include "features/companion/companion_colors.h"

namespace cc = companion_colors;

Anchor::Anchor(QWidget* parent) : CaptionedBar(3, 9, parent)
{
    setObjectName(QStringLiteral("anchor"));
}

void Anchor::showDay(int todayMinutes, int anchorMinutes)
{
    // A goal of zero counts as met with a full share and avoids the division. 30 of 60 minutes
    // give 0.5, and 90 of 60 pass on 1.5.
    const double share = anchorMinutes > 0 ? double(todayMinutes) / double(anchorMinutes) : 1.0;
    if (todayMinutes >= anchorMinutes) {
        const QColor met = cc::color(cc::amber);
        showValue(share, met, QStringLiteral("anchor met · ") + hoursText(todayMinutes) + QStringLiteral(" today"), met);
        return;
    }
    const QColor open = cc::color(cc::faint);
    showValue(share, open,
              hoursText(todayMinutes) + QStringLiteral(" of ") + hoursText(anchorMinutes) + QStringLiteral(" today"),
              open);
}
