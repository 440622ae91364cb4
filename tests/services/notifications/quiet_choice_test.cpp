#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/notifications/notification_quiet.h"

#include "support/event_loop.h"
#include "support/private_bus.h"
#include "support/temp_folder.h"

#include <QDBusConnection>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Answers only who it is, as any notification server does: enough for the
// choice, which goes by the name and the capabilities alone.
class ServerIdentity : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QString name;
    QStringList capabilities;
  public Q_SLOTS:
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return name;
    }
    QStringList GetCapabilities() { return capabilities; }
};

} // namespace

TEST(QuietChoice, OnlyServersWithAKnownSwitchCanBeQuieted)
{
    struct Case {
        const char* name;
        QStringList capabilities;
        QByteArray makoConfiguration;
        bool quietable;
    } cases[] = {
        {"Plasma", {QStringLiteral("body"), QStringLiteral("inhibitions")}, {}, true},
        // An older Plasma without inhibitions has no switch a program may use.
        {"Plasma", {QStringLiteral("body")}, {}, false},
        {"gnome-shell", {}, {}, true},
        {"Xfce Notify Daemon", {}, {}, true},
        {"dunst", {}, {}, true},
        {"mako", {}, "[mode=do-not-disturb]\ninvisible=1\n", true},
        {"mako", {}, "default-timeout=5000\n[urgency=high]\nborder-color=#f00\n", false},
        {"mako", {}, {}, false},
        {"notify-osd", {}, {}, false},
    };
    for (const Case& c : cases) {
        PrivateBus bus;
        ASSERT_FALSE(bus.address.isEmpty());
        QDBusConnection connection = bus.connect(QStringLiteral("choice"));
        ServerIdentity server;
        server.name = QLatin1String(c.name);
        server.capabilities = c.capabilities;
        connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                  QDBusConnection::ExportAllSlots);
        connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
        TempFolder folder;
        if (!c.makoConfiguration.isEmpty()) {
            QFile file(folder.file(QStringLiteral("mako")));
            file.open(QIODevice::WriteOnly);
            file.write(c.makoConfiguration);
        }
        ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        Store store(clock);
        store.open(folder.file(QStringLiteral("quorvel.db")));
        Settings settings(store);
        // The server answers from this same connection, so the calls go out
        // and come back through the event loop.
        NotificationQuiet quiet(settings, connection, {.makoConfiguration = folder.file(QStringLiteral("mako"))});
        quiet.start();
        ASSERT_TRUE(waitUntil([&] { return quiet.reach() != NotificationQuiet::Reach::asking; })) << c.name;
        EXPECT_EQ(quiet.reach() == NotificationQuiet::Reach::quietable, c.quietable) << c.name;
        EXPECT_EQ(quiet.serverName(), QLatin1String(c.name));
    }
}

TEST(QuietChoice, WithoutAServerNothingCanBeQuieted)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    TempFolder folder;
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Store store(clock);
    store.open(folder.file(QStringLiteral("quorvel.db")));
    Settings settings(store);
    NotificationQuiet quiet(settings, bus.connect(QStringLiteral("alone")), {});
    quiet.start();
    ASSERT_TRUE(waitUntil([&] { return quiet.reach() != NotificationQuiet::Reach::asking; }));
    EXPECT_EQ(quiet.reach(), NotificationQuiet::Reach::notQuietable);
    quiet.quiet();
    EXPECT_TRUE(settings.quietedKind().isEmpty());
}

#include "quiet_choice_test.moc"
