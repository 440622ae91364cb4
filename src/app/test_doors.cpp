#include "app/test_doors.h"

#include "app/splash_screen.h"
#include "app/test_console.h"
#include "app/test_control.h"
#include "app/tray_host.h"
#include "core/clock.h"
#include "core/test_run.h"

TestDoors TestDoors::fromEnvironment()
{
    TestDoors doors;
    if (!isTestRun())
        return doors;
    if (const auto scaled = ScaledClock::parse(qEnvironmentVariable("QUORVEL_TEST_CLOCK")))
        doors.clock = std::make_unique<ScaledClock>(*scaled);
    bool portOk = false;
    const uint port = qEnvironmentVariableIntValue("QUORVEL_TEST_EXTENSION_PORT", &portOk);
    if (portOk && port > 0 && port < 65536)
        doors.extensionPort = quint16(port);
    doors.anyAddonPeer = qEnvironmentVariable("QUORVEL_TEST_ANY_ADDON_PEER") == QLatin1String("1");
    return doors;
}

std::unique_ptr<QObject> TestDoors::openChannels(NativeHost& host, SplashScreen& splash)
{
    if (!isTestRun())
        return nullptr;
    auto channels = std::make_unique<QObject>();
    auto* console = new TestConsole(host, channels.get());
    QObject::connect(&splash, &SplashScreen::firstFrameShown, console,
                     [console] { console->say(QStringLiteral("splash shown")); });
    if (std::unique_ptr<TestControl> control = TestControl::openIfAsked(qobject_cast<TrayHost*>(&host)))
        control.release()->setParent(channels.get());
    return channels;
}
