// A locked session on a GNOME desktop: the real guard with the tracker the
// program picks there, a native Wayland program that is not on the list.
#include "browser/link_peers.h"
#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "wayland/gnome_session.h"

#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The guard is judged from two sides: what it passed to askUser, and what GNOME Shell itself
// reports about the window.
TEST(GuardOnGnome, AsksAboutANewProgramsWindowAndMinimisesIt)
{
    // Comes before the guard, so that the guard starts on a desktop that is already up, and is
    // torn down after it.
    GnomeSession gnome(GnomeSession::Extension::enabled);
    ASSERT_TRUE(gnome.failure().isEmpty()) << gnome.failure().toStdString();
    ExtensionLink link{QStringLiteral("40817263"), 0};
    link.start();
    WorkspaceGuard guard(link);
    std::vector<std::optional<WindowHandle>> askedAbout;
    // Only the handle is recorded and the answer callback is never called, so the question stays
    // open while the window is minimised.
    guard.askUser = [&](const Intruder& intruder, WorkspaceGuard::AnswerDone) {
        askedAbout.push_back(intruder.handle);
    };
    guard.startGettingReady(QStringLiteral("Chemistry"));
    guard.lockIn();

    const qint64 pid = gnome.openQtWindow(QStringLiteral("Not on the list ") +
                                          QUuid::createUuid().toString(QUuid::Id128).left(8));
    std::optional<QJsonObject> window;
    ASSERT_TRUE(waitUntil([&] {
        // Each poll lists the windows afresh and matches by process id, so the minimized flag read
        // below is the latest one listed.
        for (const QJsonValue& shown : gnome.shellWindows())
            if (shown[QLatin1String("pid")].toInteger() == pid)
                window = shown.toObject();
        return window && window->value(QLatin1String("minimized")).toBool();
    }, 30000)) << "the window was never minimised";
    // Checked with ASSERT because front() on an empty vector is undefined.
    ASSERT_EQ(askedAbout.size(), 1u);
    EXPECT_EQ(askedAbout.front(), static_cast<WindowHandle>(window->value(QLatin1String("id")).toInteger()));
    guard.stop();
}

} // namespace
