// The window tracker on a KDE Plasma session: native Wayland and XWayland
// windows of a real program under a real headless KWin, read back through a
// script of the test's own.
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_session_linux.h"
#include "support/desktop/kwin_session.h"
#include "support/desktop/tracker_in_session.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/unique_title.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class KWinTracker : public TrackerInSession<KWinSession> {
  protected:
    KWinTracker() : TrackerInSession(15000) {}
};

TEST_F(KWinTracker, ListsNativeAndXWaylandWindowsOnceWithTheirProgramAndTheOneInFront)
{
    const QString native = uniqueTitle("Notes");
    const QString x11 = uniqueTitle("Paper");
    session.openWindow(native);
    ASSERT_TRUE(waitForListed(native, false));
    session.openWindow(x11, true);
    ASSERT_TRUE(waitForListed(x11, false));

    const QString program = QFileInfo(QStringLiteral(TEST_WINDOW)).canonicalFilePath();
    for (const QString& title : {native, x11}) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(std::ranges::count(tracker->allWindows(), title, &WindowInfo::title), 1);
        const std::optional<WindowInfo> window = listed(title);
        EXPECT_EQ(window->process, QStringLiteral("wayland_test_window"));
        EXPECT_EQ(window->path, program);
    }
    // KWin gives a new window the focus; the one before it comes next.
    ASSERT_TRUE(waitUntil([&] { return tracker->getActiveWindow() && tracker->getActiveWindow()->title == x11; }));
    EXPECT_TRUE(session.window(x11)->value(QLatin1String("active")).toBool());
    ASSERT_GE(tracker->allWindows().size(), 2);
    EXPECT_EQ(tracker->allWindows()[0].title, x11);
    EXPECT_EQ(tracker->allWindows()[1].title, native);
}

TEST_F(KWinTracker, MinimisesAWindowAndBringsItBack)
{
    const QString notes = uniqueTitle("Notes");
    const QString chat = uniqueTitle("Chat");
    session.openWindow(notes);
    ASSERT_TRUE(waitForListed(notes, false));
    session.openWindow(chat);
    ASSERT_TRUE(waitForListed(chat, false));
    const WindowHandle handle = listed(chat)->handle;

    tracker->minimize(handle);
    ASSERT_TRUE(waitForListed(chat, true));
    EXPECT_TRUE(session.window(chat)->value(QLatin1String("minimized")).toBool());
    EXPECT_EQ(listed(chat)->handle, handle);

    tracker->restore(handle);
    ASSERT_TRUE(waitForListed(chat, false));
    EXPECT_FALSE(session.window(chat)->value(QLatin1String("minimized")).toBool());
    ASSERT_TRUE(waitUntil([&] { return tracker->getActiveWindow() && tracker->getActiveWindow()->handle == handle; }));
    EXPECT_TRUE(session.window(chat)->value(QLatin1String("active")).toBool());
}

// Any program on the session bus can call the tracker; only KWin is heard.
TEST_F(KWinTracker, TakesTheWindowListFromKWinAlone)
{
    const QString notes = uniqueTitle("Notes");
    session.openWindow(notes);
    ASSERT_TRUE(waitForListed(notes, false));
    const QList<WindowInfo> before = tracker->allWindows();

    QDBusConnection other = QDBusConnection::connectToBus(
        session.clientEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("another program"));
    ASSERT_TRUE(other.isConnected());
    const QString fake = QStringLiteral(R"({"active":"","windows":[{"id":"x","title":"Nothing here","pid":1}]})");
    for (const QString& name : other.interface()->registeredServiceNames().value()) {
        if (!name.startsWith(QLatin1Char(':')) || name == other.baseService())
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/WindowTracker"),
                                                           QStringLiteral("org.quorvel.WindowTracker"),
                                                           QStringLiteral("windows"));
        call << fake;
        other.call(call, QDBus::BlockWithGui, 5000);
    }
    QDBusConnection::disconnectFromBus(other.name());
    EXPECT_EQ(tracker->allWindows(), before);
}

TEST_F(KWinTracker, KWinGoingAwayIsSaidOnceAndLeavesNothingListed)
{
    const QString notes = uniqueTitle("Notes");
    session.openWindow(notes);
    ASSERT_TRUE(waitForListed(notes, false));
    LogCapture log;
    session.stop();
    ASSERT_TRUE(waitUntil([&] { return tracker->allWindows().isEmpty(); }, 15000));
    EXPECT_EQ(tracker->getActiveWindow(), std::nullopt);
    tracker->minimize(1);
    tracker->restore(1);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[WindowTracker] ")));
}

TEST(WaylandDesktopChoice, KWinBehindTheSocketIsWatchedThroughItsOwnTracker)
{
    KWinSession kwin;
    ASSERT_TRUE(kwin.failure().isEmpty()) << kwin.failure().toStdString();
    const QProcessEnvironment environment = kwin.clientEnvironment();
    const std::optional<WaylandCompositor> found = waylandCompositor(environment);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->command, QStringLiteral("kwin_wayland"));
    EXPECT_TRUE(nativeWindowsWatchable(environment));
}

TEST(WaylandDesktopChoice, ThePlasmaSessionsWrapperStandsForKWin)
{
    const struct {
        const char* process;
        const char* command;
    } cases[] = {
        {"kwin_wayland", "kwin_wayland"},
        {"kwin_wayland_wr", "kwin_wayland"},
        {"sway", "sway"},
        {"gnome-shell", "gnome-shell"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compositorCommand(QString::fromLatin1(c.process)), QString::fromLatin1(c.command)) << c.process;
}

} // namespace
