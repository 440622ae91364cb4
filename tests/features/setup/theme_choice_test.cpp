// Light or dark on the setup screen's extras, against GNOME's real setting
// read through gsettings on a bus of the test's own: the desktop is followed
// live until the user picks one, and again once they pick the desktop.
#include "features/setup/theme_choice.h"
#include "features/theme/app_theme.h"
#include "features/theme/theme_follower.h"
#include "services/desktop_appearance.h"

#include "data/settings.h"
#include "support/event_loop.h"
#include "support/find_child.h"
#include "support/gnome_settings.h"
#include "support/private_bus.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

bool darkNow()
{
    return AppTheme::current().isDark();
}

TEST(ThemeChoiceOnTheDesktop, FollowsTheDesktopUntilTheUserPicksOne)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    OwnSettings gnome(bus.address);
    ASSERT_TRUE(gnome.setColorScheme("prefer-light"));
    ScreenWorld world;
    Settings& settings = world.services.settings();
    DesktopAppearance desktop({.busAddress = bus.address});
    ThemeFollower follower(settings, desktop, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    follower.start();
    // Before the desktop answers, the program's own default holds.
    EXPECT_TRUE(darkNow());
    ASSERT_TRUE(waitUntil([] { return !darkNow(); }));

    ThemeChoice choice(follower);
    choice.show();
    EXPECT_TRUE(findChildNamed<QPushButton>(choice, "themeDesktop")->isChecked());
    // gsettings' monitor listens once it has been quiet for a moment.
    waitUntil([] { return false; }, 300);
    ASSERT_TRUE(gnome.setColorScheme("prefer-dark"));
    ASSERT_TRUE(waitUntil([] { return darkNow(); }));

    findChildNamed<QPushButton>(choice, "themeLight")->click();
    EXPECT_FALSE(darkNow());
    EXPECT_EQ(settings.themeChoice(), QStringLiteral("light"));
    EXPECT_TRUE(findChildNamed<QPushButton>(choice, "themeLight")->isChecked());
    EXPECT_FALSE(findChildNamed<QPushButton>(choice, "themeDesktop")->isChecked());
    // The desktop changing again changes nothing now.
    ASSERT_TRUE(gnome.setColorScheme("prefer-light"));
    ASSERT_TRUE(waitUntil([&] { return desktop.colorScheme() == ColorScheme::light; }));
    ASSERT_TRUE(gnome.setColorScheme("prefer-dark"));
    ASSERT_TRUE(waitUntil([&] { return desktop.colorScheme() == ColorScheme::dark; }));
    EXPECT_FALSE(darkNow());

    findChildNamed<QPushButton>(choice, "themeDesktop")->click();
    EXPECT_TRUE(darkNow());
    EXPECT_EQ(settings.themeChoice(), QStringLiteral("desktop"));
    findChildNamed<QPushButton>(choice, "themeDark")->click();
    EXPECT_TRUE(darkNow());
    EXPECT_EQ(settings.themeChoice(), QStringLiteral("dark"));
    ASSERT_TRUE(gnome.setColorScheme("prefer-light"));
    ASSERT_TRUE(waitUntil([&] { return desktop.colorScheme() == ColorScheme::light; }));
    EXPECT_TRUE(darkNow());
}

TEST(ThemeChoiceOnTheDesktop, AChoiceMadeBeforeIsKeptAtTheNextStart)
{
    ScreenWorld world;
    Settings& settings = world.services.settings();
    settings.setThemeChoice(QStringLiteral("light"));
    DesktopAppearance desktop({.busAddress = QStringLiteral("unix:path=/nonexistent/bus"),
                               .gsettings = QStringLiteral("/nonexistent/gsettings")});
    ThemeFollower follower(settings, desktop, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    follower.start();
    EXPECT_FALSE(darkNow());
    ThemeChoice choice(follower);
    EXPECT_TRUE(findChildNamed<QPushButton>(choice, "themeLight")->isChecked());
    // A value nobody writes reads as following the desktop.
    settings.set(QStringLiteral("theme"), QStringLiteral("purple"));
    EXPECT_EQ(settings.themeChoice(), QStringLiteral("desktop"));
}

} // namespace
