#include "app/test_doors.h"

#include "core/clock.h"

#include <QObject>

// A build for users: no door is there to open.
TestDoors TestDoors::fromEnvironment()
{
    return {};
}

std::unique_ptr<QObject> TestDoors::openChannels(NativeHost&, SplashScreen&)
{
    return nullptr;
}
