/*
 * Lets `ended` out once, however often the platform side reports.
 */
#include "app/process_exit_watch.h"

void ProcessExitWatch::_reportEnded()
{
    if (_reported)
        return;
    _reported = true;
    emit ended();
}
