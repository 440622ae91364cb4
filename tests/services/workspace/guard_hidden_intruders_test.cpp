// A locked session on a real desktop meets windows that hide what they are:
// one naming a program on the list as its owner, one saying it is hidden
// while it is shown, one that bypasses the window manager, and windows that
// say they are no window of their own. Each is caught like any other
// newcomer; only the desktop's own windows, and menus, tooltips and dots,
// are not.
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_rule.h"
#include "services/workspace/workspace_guard.h"
#include "support/desktop/helper_process.h"
#include "support/event_loop.h"
#include "support/foreign_program.h"
#include "support/log_capture.h"
#include "support/unique_title.h"
#include "watched_tracker.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono;

namespace {

TEST(GuardOnTheDesktop, WindowsThatHideWhatTheyAreAreAskedAboutLikeAnyOther)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()) << "needs xmessage";
    ExtensionLink link(QStringLiteral("40817263"), 0);
    const std::unique_ptr<WindowTracker> observer = createWindowTracker();

    // The session's list: one real program.
    const QString allowedTitle = uniqueTitle(QStringLiteral("Notes"));
    ForeignProgram allowed(QStringLiteral("xmessage"),
                           {QStringLiteral("-title"), allowedTitle, QStringLiteral("-geometry"),
                            QStringLiteral("320x200"), QStringLiteral("Notes")});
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
    // about would be. The managed ones go down; the unmanaged one is taken
    // off the screen, and the log says so.
    const auto minimised = [&](WindowHandle handle) {
        for (const WindowInfo& window : observer->allWindows())
            if (window.handle == handle)
                return window.minimized;
        return false;
    };
    const QString unminimisable = QStringLiteral("[WindowTracker] window 0x%1 of window_tracker_helper bypasses the "
                                                 "window manager")
                                      .arg(intruders[2], 0, 16);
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

TEST(GuardOnTheDesktop, WhatAWindowSaysOfItselfDoesNotKeepItFromBeingJudged)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) << "needs trayer";
    ExtensionLink link(QStringLiteral("40817263"), 0);
    WatchedTracker watched;
    WorkspaceGuard guard(link, SystemClock::instance(), watched.desktop());
    watched.hearQuestionsOf(guard);
    guard.startGettingReady(QStringLiteral("Chemistry"));
    guard.lockIn();

    struct Case {
        QStringList arguments;
        QString role;
        bool judged;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("skip-taskbar"), uniqueTitle(QStringLiteral("Off the taskbar"))}, QStringLiteral("main"), true},
        {{QStringLiteral("utility"), uniqueTitle(QStringLiteral("Palette"))}, QStringLiteral("main"), true},
        {{QStringLiteral("dock"), uniqueTitle(QStringLiteral("Dock"))}, QStringLiteral("main"), true},
        {{QStringLiteral("transient"), QString()}, QStringLiteral("dialog"), true},
        {{QStringLiteral("override"), uniqueTitle(QStringLiteral("Video")), QStringLiteral("400x300")},
         QStringLiteral("main"), true},
        {{QStringLiteral("override"), uniqueTitle(QStringLiteral("Dot")), QStringLiteral("1x1")}, QStringLiteral("main"),
         false},
        {{QStringLiteral("override"), uniqueTitle(QStringLiteral("Tip")), QStringLiteral("240x40"),
          QStringLiteral("300")},
         QStringLiteral("main"), false},
        {{QStringLiteral("override"), uniqueTitle(QStringLiteral("Menu")), QStringLiteral("400x300"),
          QStringLiteral("300")},
         QStringLiteral("main"), false},
    };
    // A real panel, keeping the bottom edge of the screen, of a usable size.
    ForeignProgram panel(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--widthtype"),
                          QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("400"),
                          QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"),
                          QStringLiteral("200"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
                          QStringLiteral("--SetPartialStrut"), QStringLiteral("true"), QStringLiteral("--expand"),
                          QStringLiteral("false")});
    std::vector<std::unique_ptr<Helper>> helpers;
    for (const Case& one : cases)
        helpers.push_back(std::make_unique<Helper>(one.arguments));
    for (const auto& helper : helpers)
        ASSERT_TRUE(helper->ready());

    // A window the guard put away, or one that went down with the window
    // it belongs to (the window manager minimises a dialog with its owner).
    const auto wasJudged = [&](WindowHandle handle) {
        if (watched.judged.contains(handle))
            return true;
        const QList<WindowInfo> windows = watched.tracker->allWindows();
        return std::any_of(windows.cbegin(), windows.cend(),
                           [&](const WindowInfo& window) { return window.handle == handle && window.minimized; });
    };
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto allJudged = [&] {
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (cases[i].judged && !wasJudged(helpers[i]->window(cases[i].role)))
                return false;
        return true;
    };
    // Two seconds on screen, then a tick or two; a loaded machine gets more.
    EXPECT_TRUE(waitUntil(allJudged, 20000));
    RecordProperty("all_judged_ms", static_cast<int>(sinceShown.elapsed()));
    // A window opened now is judged two seconds and a tick later; by then the
    // panel, up longer than any of them, would have been judged too.
    Helper later({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Later"))});
    ASSERT_TRUE(later.ready());
    EXPECT_TRUE(waitUntil([&] { return watched.judged.contains(later.window()); }, 10000));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].arguments.join(u' ').toStdString());
        // A starved machine may keep a short-lived window up longer than it meant to.
        const bool shortLived = cases[i].arguments.size() == 4;
        if (shortLived && helpers[i]->upFor().value_or(0) >= duration_cast<milliseconds>(WindowRule::settleTime).count())
            continue;
        EXPECT_EQ(wasJudged(helpers[i]->window(cases[i].role)), cases[i].judged);
    }
    QSet<WindowHandle> helperWindows{later.window()};
    for (const auto& helper : helpers) {
        helperWindows.insert(helper->window());
        if (helper->hasWindow(QStringLiteral("dialog")))
            helperWindows.insert(helper->window(QStringLiteral("dialog")));
    }
    for (const WindowHandle handle : watched.judged)
        EXPECT_TRUE(helperWindows.contains(handle)) << "a window of another program was judged: the panel";
    guard.stop();
}

}  // namespace
