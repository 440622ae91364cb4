// The desktop's light or dark preference as a real desktop gives it: the
// freedesktop portal (xdg-desktop-portal with its GTK backend, which reads
// GNOME's setting) on a bus of the test's own, and, with no portal there,
// GNOME's setting itself through gsettings. Both followed live as the
// setting changes; the settings live in a keyfile of the test's own.
#include "services/desktop_appearance.h"

#include "support/event_loop.h"
#include "support/gnome_settings.h"
#include "support/private_bus.h"

#include <QDBusConnectionInterface>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A program of the desktop's, ended with the test.
class DesktopProgram {
  public:
    explicit DesktopProgram(const QString& path)
    {
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(path, {QStringLiteral("--replace")});
    }
    ~DesktopProgram()
    {
        _process.kill();
        _process.waitForFinished(5000);
    }
    bool started() { return _process.waitForStarted(5000); }

  private:
    QProcess _process;
};

bool owned(QDBusConnection& bus, const QString& name)
{
    return waitUntil([&] { return bus.interface()->isServiceRegistered(name).value(); }, 10000);
}

TEST(DesktopAppearance, FollowsTheAppearancePortalLive)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    OwnSettings settings(bus.address);
    ASSERT_TRUE(settings.setColorScheme("prefer-dark"));
    QDBusConnection watcher = bus.connect(QStringLiteral("watcher"));
    DesktopProgram backend(QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk"));
    ASSERT_TRUE(backend.started());
    ASSERT_TRUE(owned(watcher, QStringLiteral("org.freedesktop.impl.portal.desktop.gtk")));
    DesktopProgram portal(QStringLiteral("/usr/libexec/xdg-desktop-portal"));
    ASSERT_TRUE(portal.started());
    ASSERT_TRUE(owned(watcher, QStringLiteral("org.freedesktop.portal.Desktop")));

    DesktopAppearance appearance({.busAddress = bus.address});
    int changes = 0;
    QObject::connect(&appearance, &DesktopAppearance::changed, [&changes] { ++changes; });
    appearance.start();
    ASSERT_TRUE(waitUntil([&] { return appearance.colorScheme() == ColorScheme::dark; }, 10000));
    EXPECT_EQ(appearance.source(), QStringLiteral("portal"));

    ASSERT_TRUE(settings.setColorScheme("prefer-light"));
    ASSERT_TRUE(waitUntil([&] { return appearance.colorScheme() == ColorScheme::light; }, 10000));
    ASSERT_TRUE(settings.setColorScheme("default"));
    ASSERT_TRUE(waitUntil([&] { return appearance.colorScheme() == ColorScheme::noPreference; }, 10000));
    EXPECT_EQ(changes, 3);
}

TEST(DesktopAppearance, WithoutAPortalReadsGnomesSettingAndFollowsIt)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    OwnSettings settings(bus.address);
    ASSERT_TRUE(settings.setColorScheme("prefer-light"));
    DesktopAppearance appearance({.busAddress = bus.address});
    appearance.start();
    ASSERT_TRUE(waitUntil([&] { return appearance.colorScheme() == ColorScheme::light; }, 10000));
    EXPECT_EQ(appearance.source(), QStringLiteral("gnome"));
    // gsettings' monitor is listening once it has said nothing for a moment.
    waitUntil([] { return false; }, 300);
    ASSERT_TRUE(settings.setColorScheme("prefer-dark"));
    EXPECT_TRUE(waitUntil([&] { return appearance.colorScheme() == ColorScheme::dark; }, 10000));
}

TEST(DesktopAppearance, NeitherPortalNorGnomeIsNoPreference)
{
    DesktopAppearance appearance({.busAddress = QStringLiteral("unix:path=/nonexistent/bus"),
                                  .gsettings = QStringLiteral("/nonexistent/gsettings")});
    appearance.start();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::noPreference);
    EXPECT_TRUE(appearance.source().isEmpty());
}

TEST(DesktopAppearance, ReadsBothWaysOfSayingIt)
{
    EXPECT_EQ(DesktopAppearance::fromPortal(0), ColorScheme::noPreference);
    EXPECT_EQ(DesktopAppearance::fromPortal(1), ColorScheme::dark);
    EXPECT_EQ(DesktopAppearance::fromPortal(2), ColorScheme::light);
    EXPECT_EQ(DesktopAppearance::fromPortal(7), ColorScheme::noPreference);
    EXPECT_EQ(DesktopAppearance::fromGnome(QStringLiteral("'prefer-dark'\n")), ColorScheme::dark);
    EXPECT_EQ(DesktopAppearance::fromGnome(QStringLiteral(" 'prefer-light'")), ColorScheme::light);
    EXPECT_EQ(DesktopAppearance::fromGnome(QStringLiteral("'default'")), ColorScheme::noPreference);
}

} // namespace
