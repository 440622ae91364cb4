// The window tracker on a sway session: native Wayland windows of a real
// program under a real headless sway, read back through sway's own client.
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_session_linux.h"
#include "support/desktop/sway_session.h"
#include "support/desktop/tracker_in_session.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/unique_title.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SwayTracker : public TrackerInSession<SwaySession> {
  protected:
    SwayTracker() : TrackerInSession(10000) {}

    void SetUp() override
    {
        TrackerInSession::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("foot")).isEmpty()) << "needs foot";
    }
};

TEST_F(SwayTracker, ListsEveryWindowWithItsProgramAndTheOneInFront)
{
    const QString notes = uniqueTitle("Notes");
    const QString paper = uniqueTitle("Paper");
    session.openTerminal(notes);
    ASSERT_TRUE(waitForListed(notes, false));
    session.openTerminal(paper);
    ASSERT_TRUE(waitForListed(paper, false));

    const QString foot = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("foot"))).canonicalFilePath();
    for (const QString& title : {notes, paper}) {
        SCOPED_TRACE(title.toStdString());
        const std::optional<WindowInfo> window = listed(title);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->process, QStringLiteral("foot"));
        EXPECT_EQ(window->path, foot);
        EXPECT_EQ(window->handle, static_cast<WindowHandle>(session.window(title)->value(QLatin1String("id")).toInteger()));
    }
    // sway gives a new window the focus; the one before it comes next.
    ASSERT_TRUE(tracker->getActiveWindow());
    EXPECT_EQ(tracker->getActiveWindow()->title, paper);
    ASSERT_GE(tracker->allWindows().size(), 2);
    EXPECT_EQ(tracker->allWindows()[0].title, paper);
    EXPECT_EQ(tracker->allWindows()[1].title, notes);
}

TEST_F(SwayTracker, PutsAWindowInTheScratchpadAndBringsItBack)
{
    const QString notes = uniqueTitle("Notes");
    const QString chat = uniqueTitle("Chat");
    session.openTerminal(notes);
    ASSERT_TRUE(waitForListed(notes, false));
    session.openTerminal(chat);
    ASSERT_TRUE(waitForListed(chat, false));
    const WindowHandle handle = listed(chat)->handle;

    tracker->minimize(handle);
    ASSERT_TRUE(waitForListed(chat, true));
    EXPECT_EQ(session.workspaceOf(chat), QStringLiteral("__i3_scratch"));
    EXPECT_EQ(tracker->getActiveWindow()->title, notes);

    tracker->restore(handle);
    ASSERT_TRUE(waitForListed(chat, false));
    EXPECT_EQ(session.workspaceOf(chat), QStringLiteral("1"));
    EXPECT_TRUE(session.window(chat)->value(QLatin1String("focused")).toBool());
    ASSERT_TRUE(waitUntil([&] { return tracker->getActiveWindow() && tracker->getActiveWindow()->handle == handle; }));

    // A window that sway already shows is only brought to the front.
    tracker->restore(listed(notes)->handle);
    ASSERT_TRUE(waitUntil([&] { return tracker->getActiveWindow() && tracker->getActiveWindow()->title == notes; }));
    EXPECT_EQ(session.workspaceOf(notes), QStringLiteral("1"));
}

TEST_F(SwayTracker, AWindowThatClosesLeavesTheList)
{
    const QString notes = uniqueTitle("Notes");
    session.openTerminal(notes);
    ASSERT_TRUE(waitForListed(notes, false));
    session.stop();
    // The compositor is gone: the tracker says so once and answers nothing.
    LogCapture log;
    ASSERT_TRUE(waitUntil([&] { return tracker->allWindows().isEmpty(); }, 10000));
    EXPECT_EQ(tracker->getActiveWindow(), std::nullopt);
    tracker->minimize(1);
    tracker->restore(1);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[WindowTracker] ")));
}

// Which desktop a session is comes from the process behind the Wayland
// socket, whatever the session's variables claim.
TEST(WaylandDesktopChoice, NamesTheCompositorBehindTheSocket)
{
    SwaySession sway;
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    QProcessEnvironment environment = sway.clientEnvironment();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.remove(QStringLiteral("SWAYSOCK"));

    const std::optional<WaylandCompositor> found = waylandCompositor(environment);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->command, QStringLiteral("sway"));
    EXPECT_EQ(found->pid, sway.compositorPid());
    // Without SWAYSOCK its IPC socket is found where sway puts it.
    EXPECT_EQ(swaySocketPath(environment, *found), sway.clientEnvironment().value(QStringLiteral("SWAYSOCK")));
    EXPECT_TRUE(nativeWindowsWatchable(environment));
}

TEST(WaylandDesktopChoice, AnotherCompositorIsNamedInWhatTheUserIsTold)
{
    // This test's own process answers on a Wayland socket: a desktop the
    // tracker has no view of.
    QTemporaryDir runtime;
    QLocalServer compositor;
    ASSERT_TRUE(compositor.listen(runtime.filePath(QStringLiteral("wayland-7"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7"));
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString ownCommand = QString::fromLocal8Bit(comm.readAll()).trimmed();

    EXPECT_FALSE(nativeWindowsWatchable(environment));
    EXPECT_EQ(unwatchedWindowsText(environment), unwatchedWindowsTextFor(ownCommand));

    struct Case {
        const char* name;
        const char* command;  // nullptr: nothing answers
        const char* declared;
        const char* said;
    } cases[] = {
        {"KWin", "kwin_wayland", "", "KDE Plasma"},
        {"GNOME Shell", "gnome-shell", "sway", "GNOME"},
        {"another compositor", "labwc", "", "labwc"},
        {"no answer, a declared desktop", nullptr, "Hyprland:wlroots", "Hyprland"},
        {"no answer, nothing declared", nullptr, "", "this desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment declared;
        declared.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromLatin1(c.declared));
        const std::optional<WaylandCompositor> named =
            c.command ? std::optional(WaylandCompositor{1, 0, QString::fromLatin1(c.command)}) : std::nullopt;
        EXPECT_EQ(waylandDesktopName(declared, named), QString::fromLatin1(c.said));
    }
}

} // namespace
