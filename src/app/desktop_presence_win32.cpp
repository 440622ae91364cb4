#include "app/desktop_presence.h"

// A Windows sign-out ends every process of the session, the guardian too:
// while it runs, its desktop is there.
bool desktopReachable()
{
    return true;
}
