/*
 * Turns the unlocks left and the time left in running passes into a bar fill and a caption. The
 * fill keeps one meaning throughout, the share of the session's whole allowance still unspent,
 * while the caption and colors switch to the pass in shortest whenever there is one.
 */
#include "features/companion/free_time.h"

#include "features/companion/companion_colors.h"
#include "features/widgets/clock_text.h"
#include "services/workspace/workspace.h"

using namespace std::chrono;
namespace cc = companion_colors;

namespace {

constexpr minutes passLength{10};

} // namespace

FreeTime::FreeTime(QWidget* parent) : CaptionedBar(4, 10, parent)
{
    setObjectName(QStringLiteral("freeTime"));
}

void FreeTime::showFreeTime(int unlocksLeft, milliseconds passesTimeLeft, const std::optional<RunningPass>& shortest)
{
    // One unlock left and 4 minutes still running give 10 + 4 = 14 minutes, a share of 0.7 when
    // full is 20. A negative unlock count adds nothing rather than eating into the passes' time.
    const milliseconds free = duration_cast<milliseconds>(passLength) * std::max(0, unlocksLeft) + passesTimeLeft;
    const milliseconds full = duration_cast<milliseconds>(passLength) * Workspace::passesPerSession;
    const double share = double(free.count()) / double(full.count());
    if (shortest) {
        showValue(share, cc::color(cc::amber),
                  clockText(duration_cast<seconds>(shortest->left)) + QStringLiteral(" · ") + shortest->label,
                  cc::color(cc::amber));
        return;
    }
    const QString text = free <= milliseconds::zero()
                             ? QStringLiteral("no free time left")
                             : clockText(duration_cast<seconds>(free)) + QStringLiteral(" free time · ") +
                                   QString::number(unlocksLeft) +
                                   (unlocksLeft == 1 ? QStringLiteral(" unlock") : QStringLiteral(" unlocks"));
    showValue(share, cc::color(cc::freeBar), text, cc::color(cc::dim));
}
