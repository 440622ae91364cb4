// A locked session on a real desktop meets windows that hide what they are:
// one naming a program on the list as its owner, one saying it is hidden
// while it is shown, and one that bypasses the window manager. Each is caught
// like any other newcomer.
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "window_tracker/helper_process.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString uniqueTitle(const QString& what)
{
    return what + u' ' + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// A real program of the desktop.
class Program {
public:
    Program(const QString& program, const QStringList& arguments) { _process.start(program, arguments); }
    ~Program()
    {
        _process.kill();
        _process.waitForFinished(3000);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    qint64 pid() const { return _process.processId(); }

private:
    QProcess _process;
};

TEST(GuardOnTheDesktop, WindowsThatHideWhatTheyAreAreAskedAboutLikeAnyOther)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()) << "needs xmessage";
    ExtensionLink link(QStringLiteral("40817263"), 0);
    const std::unique_ptr<WindowTracker> observer = createWindowTracker();

    // The session's list: one real program.
    const QString allowedTitle = uniqueTitle(QStringLiteral("Notes"));
    Program allowed(QStringLiteral("xmessage"), {QStringLiteral("-title"), allowedTitle, QStringLiteral("Notes")});
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const WindowInfo& window : observer->allWindows())
                if (window.title == allowedTitle && !window.minimized)
                    return true;
            return false;
        },
        10000));
    WorkspaceGuard guard(link);
    std::vector<Intruder> asked;
    guard.askUser = [&](const Intruder& intruder, WorkspaceGuard::AnswerDone done) {
        asked.push_back(intruder);
        done(std::nullopt);
    };
    guard.startGettingReady(QStringLiteral("Chemistry"));
    guard.lockIn();
    ASSERT_TRUE(guard.workspace()->isAllowed(QStringLiteral("app:xmessage")));

    LogCapture log;
    Helper impostor({QStringLiteral("claims-pid"), uniqueTitle(QStringLiteral("Impostor")),
                     QString::number(allowed.pid())});
    Helper hiding({QStringLiteral("claims-hidden"), uniqueTitle(QStringLiteral("Hiding"))});
    Helper game({QStringLiteral("override"), uniqueTitle(QStringLiteral("Game")), QStringLiteral("1280x800")});
    ASSERT_TRUE(impostor.ready());
    ASSERT_TRUE(hiding.ready());
    ASSERT_TRUE(game.ready());
    const std::vector<WindowHandle> intruders = {impostor.window(), hiding.window(), game.window()};

    // The first one seen is asked about; the others are the same program, so
    // they are put away at once, as any other window of an item just asked
    // about would be. The managed ones go down; the unmanaged one cannot, and
    // the log says so.
    const auto minimised = [&](WindowHandle handle) {
        for (const WindowInfo& window : observer->allWindows())
            if (window.handle == handle)
                return window.minimized;
        return false;
    };
    const QString unminimisable = QStringLiteral("[WindowTracker] cannot minimise window 0x%1").arg(intruders[2], 0, 16);
    EXPECT_TRUE(waitUntil(
        [&] {
            return !asked.empty() && minimised(intruders[0]) && minimised(intruders[1]) && log.contains(unminimisable);
        },
        15000))
        << log.lines().join(u'\n').toStdString();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::any_of(intruders.cbegin(), intruders.cend(),
                            [&](WindowHandle window) { return asked.front().handle == window; }));
    EXPECT_EQ(asked.front().item.id(), QStringLiteral("app:window_tracker_helper"));
    guard.stop();
}

}  // namespace
