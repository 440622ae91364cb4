// A locked session on a real desktop meets windows that hide what they are:
// one naming a program on the list as its owner, one saying it is hidden
// while it is shown, and one that bypasses the window manager. Each is asked
// about like any other newcomer.
#include "browser/link_peers.h"
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono;

namespace {

QString uniqueTitle(const QString& what)
{
    return what + u' ' + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// A program of the desktop, or the window tracker's helper, with one window.
class Program {
public:
    Program(const QString& program, const QStringList& arguments)
    {
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(program, arguments);
    }
    ~Program()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(3000);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    qint64 pid() const { return _process.processId(); }

    // The helper's window, once the helper says it is shown.
    std::optional<WindowHandle> helperWindow()
    {
        std::optional<WindowHandle> window;
        bool ready = false;
        waitUntil(
            [&] {
                while (_process.canReadLine()) {
                    const QList<QByteArray> words = _process.readLine().trimmed().split(' ');
                    if (words.value(0) == "ready")
                        ready = true;
                    else if (words.size() == 2)
                        window = words[1].toULongLong();
                }
                return ready || _process.state() == QProcess::NotRunning;
            },
            15000);
        return ready ? window : std::nullopt;
    }

private:
    QProcess _process;
};

Program helper(const QString& kind, const QString& title, const QString& argument = QString())
{
    QStringList arguments{kind, title};
    if (!argument.isEmpty())
        arguments << argument;
    return Program(QStringLiteral(WINDOW_TRACKER_HELPER), arguments);
}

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
    Program impostor = helper(QStringLiteral("claims-pid"), uniqueTitle(QStringLiteral("Impostor")),
                              QString::number(allowed.pid()));
    Program hiding = helper(QStringLiteral("claims-hidden"), uniqueTitle(QStringLiteral("Hiding")));
    Program game = helper(QStringLiteral("override"), uniqueTitle(QStringLiteral("Game")), QStringLiteral("1280x800"));
    const std::vector<std::optional<WindowHandle>> intruders = {impostor.helperWindow(), hiding.helperWindow(),
                                                                game.helperWindow()};
    for (const std::optional<WindowHandle>& window : intruders)
        ASSERT_TRUE(window) << "a helper window never showed";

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
    const QString unminimisable = QStringLiteral("[WindowTracker] cannot minimise window 0x%1").arg(*intruders[2], 0, 16);
    EXPECT_TRUE(waitUntil(
        [&] {
            return !asked.empty() && minimised(*intruders[0]) && minimised(*intruders[1]) &&
                   log.contains(unminimisable);
        },
        15000))
        << log.lines().join(u'\n').toStdString();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::any_of(intruders.cbegin(), intruders.cend(), [&](const std::optional<WindowHandle>& window) {
        return asked.front().handle == window;
    }));
    EXPECT_EQ(asked.front().item.id(), QStringLiteral("app:window_tracker_helper"));
    guard.stop();
}

}  // namespace
