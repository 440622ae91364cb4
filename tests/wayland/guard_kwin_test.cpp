// A locked session on a KDE Plasma desktop: the real guard with the tracker the
// program picks there, a native Wayland program that is not on the list.
#include "browser/link_peers.h"
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "wayland/kwin_session.h"

#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(GuardOnKWin, AsksAboutANewProgramsWindowAndPutsItAway)
{
    KWinSession kwin;
    ASSERT_TRUE(kwin.failure().isEmpty()) << kwin.failure().toStdString();
    ExtensionLink link{QStringLiteral("40817263"), 0};
    link.start();
    WorkspaceGuard guard(link);
    std::vector<Intruder> askedAbout;
    guard.askUser = [&](const Intruder& intruder, WorkspaceGuard::AnswerDone) { askedAbout.push_back(intruder); };
    guard.startGettingReady(QStringLiteral("Chemistry"));
    guard.lockIn();

    const QString title = QStringLiteral("Not on the list ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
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
    guard.stop();
}

} // namespace
