// A locked session on a sway desktop: the real guard with the tracker the
// program picks there, a native Wayland program that is not on the list.
#include "browser/link_peers.h"
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "wayland/sway_session.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(GuardOnSway, AsksAboutANewProgramsWindowAndPutsItAway)
{
    SwaySession sway;
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    ExtensionLink link{QStringLiteral("40817263"), 0};
    link.start();
    WorkspaceGuard guard(link);
    std::vector<std::optional<WindowHandle>> askedAbout;
    guard.askUser = [&](const Intruder& intruder, WorkspaceGuard::AnswerDone) {
        askedAbout.push_back(intruder.handle);
    };
    guard.startGettingReady(QStringLiteral("Chemistry"));
    guard.lockIn();

    const QString title = QStringLiteral("Not on the list ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    sway.openTerminal(title);
    ASSERT_TRUE(waitUntil([&] { return sway.workspaceOf(title) == QStringLiteral("__i3_scratch"); }, 15000))
        << "the window was never put away";
    ASSERT_EQ(askedAbout.size(), 1u);
    EXPECT_EQ(askedAbout.front(), static_cast<WindowHandle>(sway.window(title)->value(QLatin1String("id")).toInteger()));
    guard.stop();
}

} // namespace
