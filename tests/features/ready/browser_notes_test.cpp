// Before lock-in the ready screen says what the guard cannot do for the
// browser: tell the tabs of a browser without the add-on apart, or reach the
// add-on at all while another program holds its port.
#include "features/ready/browser_notes.h"

#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

TEST(BrowserNotes, NameTheBrowserWithoutTheAddonAndWhatHoldsThePort)
{
    LogCapture log;
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ExtensionLink link(QStringLiteral("40817263"), holder.serverPort());
    link.start();
    QList<WindowInfo> windows{{0x10, QStringLiteral("Notes - Chromium"), QStringLiteral("chromium"),
                               QStringLiteral("/usr/lib/chromium/chromium"), false}};
    GuardDesktop desktop{[&] { return std::optional<WindowInfo>(windows.first()); }, [&] { return windows; },
                         [](WindowHandle) {}, [](WindowHandle) {}};
    WorkspaceGuard guard(link, SystemClock::instance(), desktop, std::chrono::hours(1));

    BrowserNotes notes(guard, link);
    notes.show();
    EXPECT_FALSE(link.problem().isEmpty());
    EXPECT_TRUE(notes.text().contains(QStringLiteral("(%1 (process %2, ")
                                          .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                          .arg(QCoreApplication::applicationPid())))
        << notes.text().toStdString();
    EXPECT_FALSE(notes.text().contains(QStringLiteral("Chromium")));

    guard.startGettingReady(QStringLiteral("Linear algebra"));
    EXPECT_TRUE(notes.text().startsWith(QStringLiteral(
        "Chromium has no Quorvel add-on, so its tabs cannot be told apart: once locked, each Chromium window is "
        "asked about as a whole, then judged by its title alone.")))
        << notes.text().toStdString();
    EXPECT_TRUE(notes.text().contains(link.problem()));
    EXPECT_EQ(notes.accessibleName(), notes.text());

    guard.lockIn();
    holder.close();
    link.start();
    EXPECT_TRUE(notes.isHidden());
}

}  // namespace
