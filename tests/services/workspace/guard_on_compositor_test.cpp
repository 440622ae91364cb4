// A locked session on a Wayland desktop: the real guard with the tracker the
// program picks there, a native Wayland program that is not on the list. The
// same case runs under each compositor (sway, KDE Plasma's KWin, GNOME Shell);
// each puts a window away in its own way. The build makes one test program
// per compositor from this file, GUARD_COMPOSITOR naming which.
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard.h"
#include "support/desktop/gnome_session.h"
#include "support/desktop/kwin_session.h"
#include "support/desktop/sway_session.h"
#include "support/event_loop.h"
#include "support/link_peers.h"
#include "support/unique_title.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct OnSway {
    using Session = SwaySession;
    static constexpr const char* name = "Sway";
    static std::unique_ptr<Session> start() { return std::make_unique<Session>(true); }

    // sway puts a window away in its scratchpad.
    static void strangerIsPutAway(Session& sway, const std::vector<Intruder>& askedAbout)
    {
        const QString title = uniqueTitle("Not on the list");
        sway.openTerminal(title);
        ASSERT_TRUE(waitUntil([&] { return sway.workspaceOf(title) == QStringLiteral("__i3_scratch"); }, 15000))
            << "the window was never put away";
        ASSERT_EQ(askedAbout.size(), 1u);
        EXPECT_EQ(askedAbout.front().handle,
                  static_cast<WindowHandle>(sway.window(title)->value(QLatin1String("id")).toInteger()));
    }
};

struct OnKWin {
    using Session = KWinSession;
    static constexpr const char* name = "KWin";
    static std::unique_ptr<Session> start() { return std::make_unique<Session>(); }

    static void strangerIsPutAway(Session& kwin, const std::vector<Intruder>& askedAbout)
    {
        const QString title = uniqueTitle("Not on the list");
        kwin.openWindow(title);
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<QJsonObject> window = kwin.window(title);
                return window && window->value(QLatin1String("minimized")).toBool();
            },
            15000))
            << "the window was never put away";
        ASSERT_EQ(askedAbout.size(), 1u);
        EXPECT_TRUE(askedAbout.front().handle);
        EXPECT_EQ(askedAbout.front().item.id(), QStringLiteral("app:wayland_test_window"));
    }
};

struct OnGnome {
    using Session = GnomeSession;
    static constexpr const char* name = "Gnome";
    static std::unique_ptr<Session> start() { return std::make_unique<Session>(GnomeSession::Extension::enabled); }

    static void strangerIsPutAway(Session& gnome, const std::vector<Intruder>& askedAbout)
    {
        const qint64 pid = gnome.openQtWindow(uniqueTitle("Not on the list"));
        std::optional<QJsonObject> window;
        ASSERT_TRUE(waitUntil([&] {
            for (const QJsonValue& shown : gnome.shellWindows())
                if (shown[QLatin1String("pid")].toInteger() == pid)
                    window = shown.toObject();
            return window && window->value(QLatin1String("minimized")).toBool();
        }, 30000)) << "the window was never minimised";
        ASSERT_EQ(askedAbout.size(), 1u);
        EXPECT_EQ(askedAbout.front().handle,
                  static_cast<WindowHandle>(window->value(QLatin1String("id")).toInteger()));
    }
};

// The compositor runs before the guard is made: the guard picks its tracker
// from the desktop it finds.
template <typename Compositor>
class LockedGuard : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(session->failure().isEmpty()) << session->failure().toStdString();
        link.emplace(QStringLiteral("40817263"), 0);
        link->start();
        guard.emplace(*link);
        guard->askUser = [this](const Intruder& intruder, WorkspaceGuard::AnswerDone) {
            askedAbout.push_back(intruder);
        };
        guard->startGettingReady(QStringLiteral("Chemistry"));
        guard->lockIn();
    }

    std::unique_ptr<typename Compositor::Session> session = Compositor::start();
    std::optional<ExtensionLink> link;
    std::optional<WorkspaceGuard> guard;
    std::vector<Intruder> askedAbout;
};

struct CompositorName {
    template <typename Compositor>
    static std::string GetName(int) { return Compositor::name; }
};

using Compositors = testing::Types<GUARD_COMPOSITOR>;
TYPED_TEST_SUITE(LockedGuard, Compositors, CompositorName);

TYPED_TEST(LockedGuard, AsksAboutANewProgramsWindowAndPutsItAway)
{
    TypeParam::strangerIsPutAway(*this->session, this->askedAbout);
    if (this->HasFatalFailure())
        return;
    this->guard->stop();
}

// What a window says of itself (kept off the taskbar, a utility or tool
// window, an untitled dialog) does not keep it from the guard: native and
// XWayland windows alike are listed and put away.
TYPED_TEST(LockedGuard, WindowsThatSayTheyAreToolsOrOffTheTaskbarArePutAwayToo)
{
    this->guard->askUser = [this](const Intruder& intruder, WorkspaceGuard::AnswerDone done) {
        this->askedAbout.push_back(intruder);
        done(std::nullopt);
    };
    const QString title = uniqueTitle("Says it is no window");
    const struct {
        const char* program;
        QStringList arguments;
        bool onXWayland;
        int windows;
    } opened[] = {
        {WINDOW_TRACKER_HELPER, {QStringLiteral("skip-taskbar"), title + QStringLiteral(" off the taskbar")}, true, 1},
        {WINDOW_TRACKER_HELPER, {QStringLiteral("utility"), title + QStringLiteral(" utility")}, true, 1},
        {WINDOW_TRACKER_HELPER, {QStringLiteral("transient"), title + QStringLiteral(" with a dialog")}, true, 2},
        {TEST_WINDOW, {title + QStringLiteral(" tool"), QStringLiteral("0"), QStringLiteral("tool")}, false, 1},
        {TEST_WINDOW, {title + QStringLiteral(" with a dialog"), QStringLiteral("0"), QStringLiteral("transient")}, false,
         2},
    };
    int expected = 0;
    for (const auto& one : opened) {
        this->session->openClient(QString::fromUtf8(one.program), one.arguments, one.onXWayland);
        expected += one.windows;
    }
    // Put away: minimised, or out of sight where the compositor keeps a
    // kind of window up (it leaves the list while its program runs on).
    const std::unique_ptr<WindowTracker> observer = createWindowTracker();
    const QStringList programs{QStringLiteral("window_tracker_helper"), QStringLiteral("wayland_test_window")};
    QSet<WindowHandle> everListed;
    QStringList shown;
    const bool allPutAway = waitUntil(
        [&] {
            shown.clear();
            for (const WindowInfo& window : observer->allWindows()) {
                if (!programs.contains(window.process))
                    continue;
                everListed.insert(window.handle);
                if (!window.minimized)
                    shown.append(window.toString());
            }
            return everListed.size() >= expected && shown.isEmpty();
        },
        40000);
    EXPECT_TRUE(allPutAway) << everListed.size() << " listed, still shown: " << shown.join(QStringLiteral("; ")).toStdString();
    this->guard->stop();
}

} // namespace
