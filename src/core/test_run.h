#pragma once

#include "test_hooks.h"

#include <QString>
#include <QtGlobal>

// An automated test run (ctest sets QUORVEL_TEST=true): the webcam monitor and
// the phone link stay off, exactly as a user without them would see. Only the
// test build asks; a program built for a user never reads the variable.
#if QUORVEL_TEST_HOOKS
inline bool isTestRun()
{
    return qEnvironmentVariable("QUORVEL_TEST") == QLatin1String("true");
}
#else
constexpr bool isTestRun()
{
    return false;
}
#endif
