#include "features/setup/quiet_card.h"

#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"
#include "features/theme/app_theme.h"
#include "features/widgets/toggle_switch.h"
#include "services/notifications/notification_quiet.h"

#include "support/event_loop.h"
#include "support/find_child.h"
#include "support/private_bus.h"
#include "support/screenshot_compare.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(QuietCard, SaysSoWhereNothingCanBeQuietedAndTheSwitchWritesTheSetting)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    TempFolder folder;
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Store store(clock);
    store.open(folder.file(QStringLiteral("quorvel.db")));
    Settings settings(store);
    // No notification server on the bus.
    NotificationQuiet quiet(settings, bus.connect(QStringLiteral("card")), {});

    QuietCard card(settings, quiet);
    renderAt(card, QSize(512, 120));
    auto* toggle = find<ToggleSwitch>(card, "quietSwitch");
    auto* cannot = find<QLabel>(card, "quietCannotNote");
    // On by default; nothing said while the server is being asked.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_FALSE(cannot->isVisible());
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Quiet other notifications while locked"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(settings.quietNotifications());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(settings.quietNotifications());

    quiet.start();
    ASSERT_TRUE(waitUntil([&] { return quiet.reach() == NotificationQuiet::Reach::notQuietable; }));
    EXPECT_TRUE(cannot->isVisible());
    EXPECT_EQ(cannot->text(), QStringLiteral("Notifications cannot be quieted on this desktop."));
    EXPECT_FALSE(toggle->isVisible());
}
