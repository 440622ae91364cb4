#pragma once

#include <QString>
#include <QtGlobal>

// An automated test run (ctest sets QUORVEL_TEST=true): the webcam monitor and
// the phone link stay off, exactly as a user without them would see.
inline bool isTestRun()
{
    return qEnvironmentVariable("QUORVEL_TEST") == QLatin1String("true");
}
