// Links against quorvel_core alone and reaches into several of its areas, so
// the linked program shows what quorvel_core really needs. It is built, not run.

#include "core/clock.h"
#include "data/day_plan.h"
#include "services/browser/pairing_code.h"
#include "services/nubbo/agent_mood.h"
#include "services/workspace/work_item.h"

#include <cstdio>

int main()
{
    const SystemClock clock;
    const WorkItem item = itemForApp(QStringLiteral("editor"), QStringLiteral("Notes"));
    const QString line = dayKey(clock.now()) + newPairingCode() + agentAsks(item);
    std::puts(qPrintable(line));
    return 0;
}
