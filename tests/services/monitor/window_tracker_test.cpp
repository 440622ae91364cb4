#include "services/monitor/window_tracker.h"

#include "services/monitor/window_tracker_rule.h"
#include "support/desktop/helper_process.h"
#include "support/desktop/x_session.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/unique_title.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace std::chrono;

namespace {

std::optional<WindowInfo> find(const QList<WindowInfo>& windows, WindowHandle handle)
{
    for (const WindowInfo& window : windows)
        if (window.handle == handle)
            return window;
    return std::nullopt;
}

std::optional<WindowInfo> findTitled(const QList<WindowInfo>& windows, const QString& title)
{
    for (const WindowInfo& window : windows)
        if (window.title == title)
            return window;
    return std::nullopt;
}

// A login of its own: where the program's first start in it is kept.
class FreshLogin {
  public:
    FreshLogin() : _before(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", _folder.path().toLocal8Bit()); }
    ~FreshLogin() { qputenv("XDG_RUNTIME_DIR", _before); }
    FreshLogin(const FreshLogin&) = delete;
    FreshLogin& operator=(const FreshLogin&) = delete;

  private:
    QTemporaryDir _folder;
    QByteArray _before;
};

class WindowTrackerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(_x.ok()) << "these tests need an X desktop with a window manager (DISPLAY)";
        _tracker = createWindowTracker();
    }

    bool listed(WindowHandle handle) { return find(_tracker->allWindows(), handle).has_value(); }
    // Long enough for every window up now to have settled, on a loaded machine.
    bool listedOnceSettled(WindowHandle handle) { return settled(handle).has_value(); }
    std::optional<WindowInfo> settled(WindowHandle handle)
    {
        std::optional<WindowInfo> window;
        waitUntil([&] { return (window = find(_tracker->allWindows(), handle)).has_value(); }, 10000);
        return window;
    }

    // What the tracker lists and what the server says of one window, for a
    // window that was not listed when it should have been.
    std::string whatWasSeen(WindowHandle handle)
    {
        const auto window = static_cast<xcb_window_t>(handle);
        std::string seen = "listed:";
        for (const WindowInfo& listed : _tracker->allWindows())
            seen += " " + std::to_string(listed.handle) + " \"" + listed.title.toStdString() + "\"" +
                    (listed.minimized ? " minimised" : "");
        const auto numbers = [](const std::vector<uint32_t>& items) {
            std::string text;
            for (const uint32_t item : items)
                text += " " + std::to_string(item);
            return text;
        };
        return seen + "; window " + std::to_string(window) + ": managed " + std::to_string(_x.managed(window)) +
               ", viewable " + std::to_string(_x.viewable(window)) + ", desktop" +
               numbers(_x.items(window, "_NET_WM_DESKTOP")) + ", current desktop" +
               numbers(_x.items(_x.root(), "_NET_CURRENT_DESKTOP"));
    }

    bool isFront(WindowHandle handle)
    {
        const std::optional<WindowInfo> front = _tracker->getActiveWindow();
        return front && front->handle == handle;
    }

    int position(WindowHandle handle)
    {
        const QList<WindowInfo> windows = _tracker->allWindows();
        for (int i = 0; i < windows.size(); ++i)
            if (windows[i].handle == handle)
                return i;
        return -1;
    }

    XSession _x;
    std::unique_ptr<WindowTracker> _tracker;
};

TEST_F(WindowTrackerTest, ListsAWindowWithItsTrimmedTitleAndItsProgram)
{
    Helper helper({QStringLiteral("normal"), QStringLiteral("  Chapter 3 notes \t")});
    ASSERT_TRUE(helper.ready());

    const std::optional<WindowInfo> window = settled(helper.window());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, QStringLiteral("Chapter 3 notes"));
    EXPECT_EQ(window->process, QStringLiteral("window_tracker_helper"));
    EXPECT_EQ(window->path, helperPath());
    EXPECT_FALSE(window->minimized);
    EXPECT_EQ(window->toString(), QStringLiteral("\"Chapter 3 notes\" (window_tracker_helper)"));
}

TEST_F(WindowTrackerTest, FrontWindowIsReportedAndListedFirst)
{
    Helper first({QStringLiteral("normal"), uniqueTitle(QStringLiteral("First"))});
    Helper second({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Second"))});
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());

    for (const auto& [front, behind] :
         {std::pair{first.window(), second.window()}, {second.window(), first.window()}}) {
        _tracker->restore(front);
        ASSERT_TRUE(waitUntil([&] { return isFront(front); }));
        const std::optional<WindowInfo> listedFront = settled(front);
        EXPECT_EQ(_tracker->getActiveWindow(), listedFront);
        EXPECT_TRUE(waitUntil([&] { return position(front) >= 0 && position(front) < position(behind); }))
            << "windows are listed front to back";
    }
}

// The desktop session's background and panels were there before the
// program first started in this login, or are the desktop's known panels; a
// window that says it is a panel and keeps an edge of the screen for itself
// is any program's.
TEST_F(WindowTrackerTest, TheDesktopsOwnWindowsAreNeitherInFrontNorListed)
{
    const FreshLogin login;
    Helper background({QStringLiteral("desktop"), uniqueTitle(QStringLiteral("Desktop"))});
    Helper dock({QStringLiteral("dock"), uniqueTitle(QStringLiteral("Dock"))});
    ASSERT_TRUE(background.ready());
    ASSERT_TRUE(dock.ready());
    // The program starts after them: its process is this one's stand-in.
    Helper program({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Program"))});
    ASSERT_TRUE(program.ready());
    const std::unique_ptr<WindowTracker> tracker = createWindowTracker(program.process().processId());
    Helper selfMade({QStringLiteral("panel"), uniqueTitle(QStringLiteral("Panel"))});
    ASSERT_TRUE(selfMade.ready());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) << "needs trayer";
    QProcess panel;
    panel.start(QStringLiteral("trayer"),
                {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--widthtype"),
                 QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("400"),
                 QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"),
                 QStringLiteral("200"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
                 QStringLiteral("--SetPartialStrut"), QStringLiteral("true"), QStringLiteral("--expand"),
                 QStringLiteral("false")});
    xcb_window_t panelWindow = XCB_WINDOW_NONE;
    ASSERT_TRUE(_x.waitFor([&] {
        for (const uint32_t window : _x.items(_x.root(), "_NET_CLIENT_LIST"))
            if (_x.items(window, "_NET_WM_PID") == std::vector<uint32_t>{static_cast<uint32_t>(panel.processId())} &&
                !_x.items(window, "_NET_WM_STRUT_PARTIAL").empty() && _x.viewable(window))
                panelWindow = window;
        return panelWindow != XCB_WINDOW_NONE;
    })) << "trayer never showed its panel";

    // What a click on the desktop does: the window manager makes it the active window.
    const xcb_window_t desktop = static_cast<xcb_window_t>(background.window());
    _x.ask(desktop, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
    ASSERT_TRUE(_x.waitFor([&] { return _x.items(_x.root(), "_NET_ACTIVE_WINDOW") == std::vector<uint32_t>{desktop}; }));
    EXPECT_EQ(tracker->getActiveWindow(), std::nullopt);

    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<WindowInfo> windows = tracker->allWindows();
            return find(windows, program.window()) && find(windows, selfMade.window());
        },
        10000))
        << "a panel of the program's own making is listed once it settles";
    const QList<WindowInfo> windows = tracker->allWindows();
    EXPECT_FALSE(find(windows, background.window()));
    EXPECT_FALSE(find(windows, dock.window()));
    EXPECT_FALSE(find(windows, panelWindow));
    panel.kill();
    panel.waitForFinished(3000);
}

// The program's first start in the login is what counts: a dock opened
// while it ran is no part of the desktop after it starts again.
TEST_F(WindowTrackerTest, ADockOpenedBeforeTheProgramRestartedIsStillJudged)
{
    const FreshLogin login;
    Helper first({QStringLiteral("normal"), uniqueTitle(QStringLiteral("First run"))});
    ASSERT_TRUE(first.ready());
    createWindowTracker(first.process().processId());
    Helper dock({QStringLiteral("dock"), uniqueTitle(QStringLiteral("Dock"))});
    ASSERT_TRUE(dock.ready());
    Helper restarted({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Second run"))});
    ASSERT_TRUE(restarted.ready());
    const std::unique_ptr<WindowTracker> tracker = createWindowTracker(restarted.process().processId());

    EXPECT_TRUE(waitUntil([&] { return find(tracker->allWindows(), dock.window()).has_value(); }, 10000));
}

// When the front window closes and nothing takes its place, the window
// manager may leave the property naming the window that went.
TEST_F(WindowTrackerTest, ClosedFrontWindowLeavesNoFrontWindow)
{
    xcb_window_t window = XCB_WINDOW_NONE;
    {
        Helper helper({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Closing"))});
        ASSERT_TRUE(helper.ready());
        window = static_cast<xcb_window_t>(helper.window());
        ASSERT_TRUE(waitUntil([&] { return isFront(window); }));
    }
    ASSERT_TRUE(_x.waitFor([&] { return !_x.managed(window); }));
    EXPECT_EQ(_tracker->getActiveWindow(), std::nullopt);
}

TEST_F(WindowTrackerTest, MinimizedWindowIsListedAsMinimizedAndRestoreBringsItToTheFront)
{
    Helper helper({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Lecture"))});
    ASSERT_TRUE(helper.ready());
    const WindowHandle handle = helper.window();

    _tracker->minimize(handle);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<WindowInfo> window = find(_tracker->allWindows(), handle);
        return window && window->minimized;
    })) << "a minimised window stays listed, flagged";
    EXPECT_TRUE(_x.waitFor([&] { return _x.items(static_cast<xcb_window_t>(handle), "WM_STATE").at(0) == 3u; }))
        << "iconic to the window manager too";
    ASSERT_TRUE(waitUntil([&] { return !isFront(handle); })) << "a minimised window leaves the front";

    _tracker->restore(handle);
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<WindowInfo> window = find(_tracker->allWindows(), handle);
            return window && !window->minimized && isFront(handle);
        },
        10000))
        << "restored and in front";
}

// Whatever a window says of itself, it is listed once it has been up two
// seconds at a usable size; only a sliver is not.
TEST_F(WindowTrackerTest, WhatAWindowSaysOfItselfDoesNotKeepItOffTheList)
{
    struct Case {
        QStringList arguments;
        QString role;
        bool listed;
    };
    const QString title = uniqueTitle(QStringLiteral("Kind"));
    const std::vector<Case> cases = {
        {{QStringLiteral("dock"), title}, QStringLiteral("main"), true},
        {{QStringLiteral("desktop"), title}, QStringLiteral("main"), true},
        {{QStringLiteral("utility"), title}, QStringLiteral("main"), true},
        {{QStringLiteral("splash"), title}, QStringLiteral("main"), true},
        {{QStringLiteral("skip-taskbar"), title}, QStringLiteral("main"), true},
        {{QStringLiteral("transient"), title}, QStringLiteral("dialog"), true},
        {{QStringLiteral("transient"), title}, QStringLiteral("main"), true},
        {{QStringLiteral("transient"), title, QStringLiteral("Save changes?")}, QStringLiteral("dialog"), true},
        {{QStringLiteral("normal")}, QStringLiteral("main"), true},
        {{QStringLiteral("strip"), title}, QStringLiteral("main"), false},
    };
    std::vector<std::unique_ptr<Helper>> helpers;
    for (const Case& one : cases)
        helpers.push_back(std::make_unique<Helper>(one.arguments));
    for (const auto& helper : helpers)
        ASSERT_TRUE(helper->ready());

    QElapsedTimer sinceFirstLook;
    sinceFirstLook.start();
    EXPECT_FALSE(listed(helpers.back()->window())) << "nothing is listed at its first sighting";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].listed) {
            EXPECT_TRUE(listedOnceSettled(helpers[i]->window(cases[i].role)))
                << whatWasSeen(helpers[i]->window(cases[i].role));
        }
    }
    EXPECT_GE(sinceFirstLook.elapsed(), duration_cast<milliseconds>(WindowRule::settleTime).count());
    const QList<WindowInfo> windows = _tracker->allWindows();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].arguments.join(QLatin1Char(' ')).toStdString() + " / " + cases[i].role.toStdString());
        const std::optional<WindowInfo> window = find(windows, helpers[i]->window(cases[i].role));
        EXPECT_EQ(window.has_value(), cases[i].listed);
        if (window && cases[i].arguments.size() == 1) {
            EXPECT_EQ(window->title, QString()) << "an untitled window keeps an empty title";
        }
    }
}

TEST_F(WindowTrackerTest, WindowOnAnotherDesktopIsLeftOut)
{
    Helper helper({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Elsewhere"))});
    ASSERT_TRUE(helper.ready());
    const xcb_window_t window = static_cast<xcb_window_t>(helper.window());
    ASSERT_TRUE(listedOnceSettled(window)) << whatWasSeen(window);

    for (const auto& [desktop, shown] : {std::pair{1u, false}, {0xFFFFFFFFu, true}, {0u, true}}) {
        SCOPED_TRACE(desktop);
        _x.ask(window, "_NET_WM_DESKTOP", {desktop, 2, 0, 0, 0});
        ASSERT_TRUE(_x.waitFor([&] {
            return _x.items(window, "_NET_WM_DESKTOP") == std::vector<uint32_t>{desktop} && _x.viewable(window) == shown;
        }));
        // Back on this desktop, it is on screen anew.
        EXPECT_EQ(shown ? listedOnceSettled(window) : listed(window), shown) << whatWasSeen(window);
    }
}

TEST_F(WindowTrackerTest, ProgramThatDoesNotSayItsProcessIsStillKnown)
{
    const QString title = uniqueTitle(QStringLiteral("Message"));
    QProcess message;
    message.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                                               QStringLiteral("320x200"), QStringLiteral("Time for a break?")});
    std::optional<WindowInfo> window;
    ASSERT_TRUE(waitUntil([&] { return (window = findTitled(_tracker->allWindows(), title)).has_value(); }, 15000));

    EXPECT_FALSE(_x.has(static_cast<xcb_window_t>(window->handle), "_NET_WM_PID"));
    EXPECT_EQ(window->path, QFileInfo(QStringLiteral("/usr/bin/xmessage")).canonicalFilePath());
    EXPECT_EQ(window->process, QStringLiteral("xmessage"));
    message.kill();
    message.waitForFinished();
}

TEST_F(WindowTrackerTest, ProcessNumberOfAnotherMachineIsNotTakenForALocalOne)
{
    // The helper claims the number of this test's process, but for a machine elsewhere.
    Helper helper({QStringLiteral("elsewhere"), uniqueTitle(QStringLiteral("Remote"))});
    ASSERT_TRUE(helper.ready());

    const std::optional<WindowInfo> window = settled(helper.window());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->path, helperPath()) << "the server knows which local process the window's client is";
}

TEST_F(WindowTrackerTest, AWindowClaimingAnotherLocalProcessIsReportedWithItsTrueProgram)
{
    // The helper writes this test's own process number into _NET_WM_PID.
    Helper helper({QStringLiteral("claims-pid"), uniqueTitle(QStringLiteral("Impostor"))});
    ASSERT_TRUE(helper.ready());
    const xcb_window_t handle = static_cast<xcb_window_t>(helper.window());
    ASSERT_EQ(_x.items(handle, "_NET_WM_PID"),
              std::vector<uint32_t>{static_cast<uint32_t>(QCoreApplication::applicationPid())});

    const std::optional<WindowInfo> window = settled(handle);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->path, helperPath());
    EXPECT_EQ(window->process, QStringLiteral("window_tracker_helper"));
}

TEST_F(WindowTrackerTest, AShownWindowClaimingToBeHiddenIsNotMinimised)
{
    Helper helper({QStringLiteral("claims-hidden"), uniqueTitle(QStringLiteral("Hiding"))});
    ASSERT_TRUE(helper.ready());
    const xcb_window_t handle = static_cast<xcb_window_t>(helper.window());
    ASSERT_EQ(_x.items(handle, "_NET_WM_STATE"), std::vector<uint32_t>{_x.atom("_NET_WM_STATE_HIDDEN")});
    ASSERT_TRUE(_x.viewable(handle));

    const std::optional<WindowInfo> window = settled(handle);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->minimized);
}

// Windows that bypass the window manager follow the same rule: a video or a
// game that stays up is listed, and lies in front of every managed window; a
// menu up for a moment, a tooltip and a one-pixel window are not, whatever
// they are typed.
TEST_F(WindowTrackerTest, AnUnmanagedWindowThatStaysUpIsListedInFrontAndMenusAndTooltipsAreNot)
{
    Helper normal({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Notes"))});
    ASSERT_TRUE(normal.ready());
    ASSERT_TRUE(waitUntil([&] { return isFront(normal.window()); }));
    Helper video({QStringLiteral("override"), uniqueTitle(QStringLiteral("Video")), QStringLiteral("400x300")});
    Helper menu({QStringLiteral("override"), uniqueTitle(QStringLiteral("Menu")), QStringLiteral("300x400"),
                 QStringLiteral("300")});
    Helper tooltip({QStringLiteral("override"), uniqueTitle(QStringLiteral("Tip")), QStringLiteral("200x30")});
    Helper dot({QStringLiteral("override"), uniqueTitle(QStringLiteral("Dot")), QStringLiteral("1x1")});
    ASSERT_TRUE(video.ready());
    ASSERT_TRUE(menu.ready());
    ASSERT_TRUE(tooltip.ready());
    ASSERT_TRUE(dot.ready());

    bool menuListed = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<WindowInfo> windows = _tracker->allWindows();
            menuListed = menuListed || find(windows, menu.window());
            return find(windows, video.window()).has_value() && find(windows, normal.window()).has_value();
        },
        10000));
    // A starved machine may keep the menu up longer than it meant to.
    const std::optional<qint64> menuUp = menu.upFor();
    ASSERT_TRUE(menuUp);
    if (*menuUp < duration_cast<milliseconds>(WindowRule::settleTime).count()) {
        EXPECT_FALSE(menuListed) << "the menu was gone before it settled";
    }
    const QList<WindowInfo> windows = _tracker->allWindows();
    EXPECT_EQ(windows.first().handle, video.window()) << "listed first, as it lies over every managed window";
    EXPECT_EQ(windows.first().process, QStringLiteral("window_tracker_helper"));
    EXPECT_FALSE(windows.first().minimized);
    EXPECT_FALSE(find(windows, menu.window()));
    EXPECT_FALSE(find(windows, tooltip.window()));
    EXPECT_FALSE(find(windows, dot.window()));
    EXPECT_TRUE(isFront(video.window()));

    // Only the window manager minimises, and it does not manage this one:
    // it is taken off the screen instead, as often as it comes back, and the
    // log says so once.
    LogCapture log;
    const auto shown = static_cast<xcb_window_t>(video.window());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        _tracker->minimize(video.window());
        EXPECT_TRUE(_x.waitFor([&] { return !_x.viewable(shown); }));
        _x.map(shown);
        ASSERT_TRUE(_x.waitFor([&] { return _x.viewable(shown); }));
        ASSERT_TRUE(waitUntil([&] { return find(_tracker->allWindows(), video.window()).has_value(); }));
    }
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[WindowTracker] window 0x")));
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("window_tracker_helper bypasses the window manager")));
}

// No window manager iconifies a dock: one that is no part of the desktop is
// taken off the screen instead.
TEST_F(WindowTrackerTest, ADockTheWindowManagerKeepsUpIsTakenOffTheScreen)
{
    Helper dock({QStringLiteral("panel"), uniqueTitle(QStringLiteral("Dock"))});
    ASSERT_TRUE(dock.ready());
    const auto window = static_cast<xcb_window_t>(dock.window());
    ASSERT_TRUE(listedOnceSettled(window)) << whatWasSeen(window);
    LogCapture log;
    _tracker->minimize(window);
    EXPECT_TRUE(_x.waitFor([&] { return !_x.viewable(window); }));
    EXPECT_FALSE(listed(window));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("is a dock, which the window manager keeps up")));
}

// What a person can see is judged, whatever its shape and however it comes
// and goes: a strip across the screen, a column as narrow as a phone, a
// window shown and hidden over and over, windows made anew before the last
// one goes. A window the size of a popup is not.
TEST_F(WindowTrackerTest, StripsColumnsAndWindowsThatKeepComingBackAreListed)
{
    struct Case {
        QString kind;
        QString size;
        bool listed;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("sized"), QStringLiteral("1924x134"), true},
        {QStringLiteral("sized"), QStringLiteral("196x1018"), true},
        {QStringLiteral("flicker"), QStringLiteral("400x300"), true},
        {QStringLiteral("recreate"), QStringLiteral("400x300"), true},
        {QStringLiteral("sized"), QStringLiteral("196x134"), false},
    };
    std::vector<std::unique_ptr<Helper>> helpers;
    QStringList titles;
    for (const Case& c : cases) {
        titles.append(uniqueTitle(c.kind + c.size));
        helpers.push_back(std::make_unique<Helper>(QStringList{c.kind, titles.back(), c.size}));
        ASSERT_TRUE(helpers.back()->ready());
    }
    QSet<QString> seen;
    const auto look = [&] {
        for (const WindowInfo& window : _tracker->allWindows())
            if (titles.contains(window.title))
                seen.insert(window.title);
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            look();
            return seen.size() == 4;
        },
        15000));
    look();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(seen.contains(titles[i]), cases[i].listed) << cases[i].kind.toStdString() << " " << cases[i].size.toStdString();
}

// A window of another client inside a window (made there, or moved there
// from the top level) is that client's own window: listed with its program,
// and taken off the screen when it is put away.
TEST_F(WindowTrackerTest, AnotherClientsWindowInsideAWindowIsJudgedAsItsOwn)
{
    Helper host({QStringLiteral("normal"), uniqueTitle(QStringLiteral("Allowed"))});
    ASSERT_TRUE(host.ready());
    for (const QString kind : {QStringLiteral("inside"), QStringLiteral("reparented")}) {
        SCOPED_TRACE(kind.toStdString());
        Helper guest({kind, uniqueTitle(kind), QString::number(host.window())});
        ASSERT_TRUE(guest.ready());
        const auto window = static_cast<xcb_window_t>(guest.window());
        const std::optional<WindowInfo> listed = settled(window);
        ASSERT_TRUE(listed) << whatWasSeen(window);
        EXPECT_EQ(listed->process, QStringLiteral("window_tracker_helper"));
        EXPECT_FALSE(listed->minimized);
        _tracker->minimize(window);
        EXPECT_TRUE(_x.waitFor([&] { return !_x.viewable(window); }));
        EXPECT_TRUE(_x.viewable(static_cast<xcb_window_t>(host.window()))) << "the window it was in stays";
    }
}

TEST_F(WindowTrackerTest, WindowWhoseProcessEndedHasNoProgram)
{
    const QString title = uniqueTitle(QStringLiteral("Left behind"));
    Helper helper({QStringLiteral("orphan"), title});
    ASSERT_TRUE(helper.ready());
    ASSERT_TRUE(waitUntil([&] { return helper.process().state() == QProcess::NotRunning; }));
    const xcb_window_t window = static_cast<xcb_window_t>(helper.window());

    const std::optional<WindowInfo> seen = settled(window);
    _x.killClientOf(window);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, title);
    EXPECT_EQ(seen->process, QString());
    EXPECT_EQ(seen->path, QString());
    EXPECT_TRUE(_x.waitFor([&] { return !_x.managed(window); }));
    EXPECT_FALSE(listed(window)) << "a window that went is no longer listed";
}

// The server hands a window id that was freed to the next client, so what
// was learnt about a window must not outlive it, even between two calls.
TEST_F(WindowTrackerTest, WindowIdHandedToAnotherClientIsLearntAfresh)
{
    const FreshLogin login;
    WindowHandle reused = 0;
    std::unique_ptr<WindowTracker> tracker;
    std::unique_ptr<Helper> later;
    {
        // A dock of the desktop session: not listed.
        Helper before({QStringLiteral("dock"), uniqueTitle(QStringLiteral("Before"))});
        ASSERT_TRUE(before.ready());
        reused = before.window();
        later = std::make_unique<Helper>(QStringList{QStringLiteral("normal"), uniqueTitle(QStringLiteral("Later"))});
        ASSERT_TRUE(later->ready());
        tracker = createWindowTracker(later->process().processId());
        ASSERT_TRUE(waitUntil([&] { return find(tracker->allWindows(), later->window()).has_value(); }, 10000));
        ASSERT_FALSE(find(tracker->allWindows(), reused));
    }
    ASSERT_TRUE(_x.waitFor([&] { return !_x.managed(static_cast<xcb_window_t>(reused)); }));
    Helper after({QStringLiteral("normal"), uniqueTitle(QStringLiteral("After"))});
    ASSERT_TRUE(after.ready());
    ASSERT_EQ(after.window(), reused) << "the server did not reuse the id; nothing to check";

    EXPECT_TRUE(waitUntil([&] { return find(tracker->allWindows(), reused).has_value(); }, 10000))
        << "the new window is a program's, started after this one";
}

// Without an X server (no display at all, or Wayland without XWayland) the
// tracker sees nothing, says so once, and every operation is harmless.
TEST(WindowTrackerWithoutX, AnswersNothingAndLogsOnce)
{
    const QByteArray display = qgetenv("DISPLAY");
    int unused = 4000;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(unused)))
        ++unused;
    for (const QByteArray& missing : {QByteArray(), ":" + QByteArray::number(unused)}) {
        SCOPED_TRACE(missing.toStdString());
        LogCapture log;
        if (missing.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", missing);
        const std::unique_ptr<WindowTracker> tracker = createWindowTracker();
        qputenv("DISPLAY", display);

        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(tracker->getActiveWindow(), std::nullopt);
            EXPECT_TRUE(tracker->allWindows().isEmpty());
            tracker->minimize(1);
            tracker->restore(1);
        }
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[WindowTracker] ")));
    }
}

// Native Wayland programs have no X windows: such a session cannot be fully
// guarded, nor can one without an X server.
TEST(WindowTrackerWithoutX, TellsWhetherEveryWindowCanBeWatched)
{
    const QProcessEnvironment here = QProcessEnvironment::systemEnvironment();
    struct Case {
        const char* name;
        const char* variable;
        const char* value;  // nullptr: removed
        bool watchable;
    } cases[] = {
        {"this X desktop", "QUORVEL_UNUSED", nullptr, true},
        {"a Wayland display", "WAYLAND_DISPLAY", "wayland-0", false},
        {"a Wayland session", "XDG_SESSION_TYPE", "wayland", false},
        {"an X11 session", "XDG_SESSION_TYPE", "x11", true},
        {"no display", "DISPLAY", nullptr, false},
        {"a display nobody serves", "DISPLAY", ":4999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = here;
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
        if (c.value)
            environment.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
        else
            environment.remove(QString::fromLatin1(c.variable));
        EXPECT_EQ(nativeWindowsWatchable(environment), c.watchable);
    }
    EXPECT_TRUE(unwatchedWindowsTextFor(QStringLiteral("GNOME")).startsWith(
        QStringLiteral("Native Wayland windows cannot be watched on GNOME: ")));
}

} // namespace
