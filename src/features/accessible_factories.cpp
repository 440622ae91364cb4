#include "features/accessible_factories.h"

#include "features/setup/duration_dial_accessible.h"
#include "features/weeks/day_bars_table.h"

void installAccessibleFactories()
{
    installDurationDialAccessible();
    installDayBarsTable();
}
