// Setting up GNOME's window watch from the setup screen, against a real
// headless GNOME Shell whose user has not installed the extension yet.
#include "app/screens.h"
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_gnome.h"
#include "support/desktop/gnome_session.h"
#include "support/event_loop.h"
#include "support/find_child.h"
#include "support/screen_world.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowWatchSetUp : public testing::Test {
  protected:
    QWidget& openSetupScreen()
    {
        screen.reset(makeScreen(ScreenId::setup, world.context, {}, nullptr));
        screen->show();
        return *screen;
    }
    QString watchText() const { return findChildNamed<QLabel>(*screen, "windowWatchText")->text(); }
    QPushButton* button() const { return findChildNamed<QPushButton>(*screen, "setUpWindowWatch"); }
    bool saysNothing() const
    {
        const QWidget* note = screen->findChild<QWidget*>(QStringLiteral("unwatchedWindows"));
        return !note || note->isHidden();
    }
    bool watchRuns() const
    {
        const QString name = QStringLiteral("setup-test-check");
        bool runs = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            runs = bus.interface()->isServiceRegistered(QString::fromLatin1(gnome_window_watch::service)).value();
        }
        QDBusConnection::disconnectFromBus(name);
        return runs;
    }

    GnomeSession gnome{GnomeSession::Extension::absent};
    ScreenWorld world;
    std::unique_ptr<QWidget> screen;
};

TEST_F(WindowWatchSetUp, InstallsTheExtensionAndAfterTheNextLoginNothingIsSaid)
{
    ASSERT_TRUE(gnome.failure().isEmpty()) << gnome.failure().toStdString();
    openSetupScreen();
    EXPECT_EQ(findChildNamed<QLabel>(*screen, "unwatchedWindowsText")->text(), unwatchedWindowsTextFor(QStringLiteral("GNOME")));
    EXPECT_TRUE(watchText().contains(QStringLiteral("small GNOME Shell extension"))) << watchText().toStdString();
    ASSERT_TRUE(button()->isVisible());

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return watchText().contains(QStringLiteral("log out and back in")); }, 20000))
        << watchText().toStdString();
    EXPECT_FALSE(button()->isVisible());
    // Until the next login the shell has not loaded it: the Wayland message stays.
    EXPECT_TRUE(findChildNamed<QLabel>(*screen, "unwatchedWindowsText")->isVisible());
    const QString installed = gnome.userExtensionsFolder() + QLatin1Char('/') + QLatin1String(gnome_window_watch::uuid);
    for (const char* file : {"metadata.json", "extension.js"})
        EXPECT_TRUE(QFileInfo::exists(installed + QLatin1Char('/') + QLatin1String(file))) << file;
    // Opened again before the next login, the screen still says so.
    openSetupScreen();
    EXPECT_TRUE(watchText().contains(QStringLiteral("log out and back in")));

    gnome.restartShell();
    ASSERT_TRUE(gnome.failure().isEmpty()) << gnome.failure().toStdString();
    ASSERT_TRUE(waitUntil([&] { return gnome.extensionInfo().value(QStringLiteral("state")).toInt() == 1 && watchRuns(); }, 30000));
    // A shell just logged in to, on a busy machine, may answer later than the
    // screen waits for it (it then says the next login is still needed): opened again
    // a moment later, it says nothing.
    EXPECT_TRUE(waitUntil([&] {
        openSetupScreen();
        return saysNothing();
    }, 20000));
    EXPECT_TRUE(nativeWindowsWatchable());

    // Switched off by the user in GNOME's own tools, it is switched on again
    // at once: the shell had it at login.
    QProcess disable;
    disable.start(QStringLiteral("gnome-extensions"), {QStringLiteral("disable"), QLatin1String(gnome_window_watch::uuid)});
    ASSERT_TRUE(disable.waitForFinished(10000));
    ASSERT_TRUE(waitUntil([&] { return !watchRuns(); }, 10000));
    openSetupScreen();
    EXPECT_TRUE(watchText().contains(QStringLiteral("switched off"))) << watchText().toStdString();
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return saysNothing(); }, 20000)) << watchText().toStdString();
    EXPECT_EQ(gnome.extensionInfo().value(QStringLiteral("state")).toInt(), 1);
    EXPECT_TRUE(watchRuns());
}

} // namespace
