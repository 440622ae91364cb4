// A locked session on a real desktop: the real window tracker under a window
// manager, and a real add-on client on the loopback link.
#include "browser/link_peers.h"
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include "support/foreign_program.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const QString pairingCode = QStringLiteral("40817263");

QJsonObject parsed(const QString& message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

class GuardOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()) << "needs xmessage";
        link.start();
        ASSERT_TRUE(addon.open(link.port(), pairingCode));
        addon.send(QStringLiteral(R"({"type":"hello","browser":"Chrome"})"));
        ASSERT_TRUE(waitUntil([this] { return link.browser() == QStringLiteral("Chrome"); }));
    }

    // Locks a session in with nothing open, then opens a program that is not
    // on its list; the milliseconds from its window showing up to its being
    // minimised, or -1 when it never was.
    qint64 millisecondsUntilMinimised(WorkspaceGuard& guard)
    {
        QElapsedTimer sinceStart;
        guard.startGettingReady(QStringLiteral("Chemistry"));
        sinceStart.start();
        guard.lockIn();
        // The guard looks once a second from the start. The program is
        // started so that its window shows up near the middle of a second,
        // and the figure does not hinge on which side of a look a window
        // manager's few milliseconds fall.
        waitUntil([&] { return sinceStart.elapsed() >= 1300; });

        // A new window comes to the front, where it shows at once.
        ForeignProgram intruder;
        std::optional<WindowHandle> handle;
        if (!waitUntil(
                [&] {
                    const std::optional<WindowInfo> front = observer->getActiveWindow();
                    if (front && front->title == intruder.title && !front->minimized)
                        handle = front->handle;
                    return handle.has_value();
                },
                10000)) {
            ADD_FAILURE() << "the intruding window never showed up";
            return -1;
        }
        QElapsedTimer sinceShown;
        sinceShown.start();
        const bool minimised = waitUntil(
            [&] {
                for (const WindowInfo& window : observer->allWindows())
                    if (window.handle == *handle)
                        return window.minimized;
                return false;
            },
            5000);
        return minimised ? sinceShown.elapsed() : -1;
    }

    void showTab(qint64 id, const QString& url)
    {
        addon.send(QStringLiteral(R"({"type":"tabs","tabs":[{"id":%1,"url":"%2","title":"Live","active":true}]})")
                       .arg(id)
                       .arg(url));
        ASSERT_TRUE(waitUntil([&] { return link.tabs().size() == 1; }));
    }

    std::optional<QJsonObject> received(const QString& type, int timeoutMs)
    {
        std::optional<QJsonObject> found;
        waitUntil(
            [&] {
                for (const QString& message : addon.received())
                    if (parsed(message).value(QStringLiteral("type")).toString() == type)
                        found = parsed(message);
                return found.has_value();
            },
            timeoutMs);
        return found;
    }

    ExtensionLink link{pairingCode, 0};
    AddonPeer addon;
    std::unique_ptr<WindowTracker> observer = createWindowTracker();
};

TEST_F(GuardOnTheDesktop, AnUnansweredQuestionKeepsTheWindowDownAndEndsInACloseWithANotice)
{
    WorkspaceGuard guard(link, SystemClock::instance(), {}, WorkspaceGuard::defaultTickPeriod, seconds(2));
    int asked = 0;
    guard.askUser = [&](const Intruder&, WorkspaceGuard::AnswerDone) { ++asked; };

    const qint64 elapsed = millisecondsUntilMinimised(guard);
    EXPECT_GE(elapsed, 0) << "never minimised";
    EXPECT_LE(elapsed, 2000);
    EXPECT_EQ(asked, 1);

    // Once the window's question is over, a tab is asked about itself;
    // nobody answers that either.
    ASSERT_TRUE(waitUntil([&] { return !guard.asking(); }, 5000));
    showTab(31, QStringLiteral("https://www.twitch.tv/"));
    const std::optional<QJsonObject> notice = received(QStringLiteral("notice"), 10000);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->value(QStringLiteral("tabId")).toInteger(), 31);
    EXPECT_EQ(notice->value(QStringLiteral("text")).toString(), QStringLiteral("Quorvel closed this — nobody answered."));
    const std::optional<QJsonObject> close = received(QStringLiteral("close"), 2000);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->value(QStringLiteral("tabId")).toInteger(), 31);
    EXPECT_EQ(asked, 2);
    guard.stop();
}

TEST_F(GuardOnTheDesktop, WithoutAQuestionTheWindowGoesDownAndTheTabIsClosed)
{
    WorkspaceGuard guard(link);

    const qint64 elapsed = millisecondsUntilMinimised(guard);
    EXPECT_GE(elapsed, 0) << "never minimised";
    EXPECT_LE(elapsed, 2000);

    showTab(32, QStringLiteral("https://www.reddit.com/r/chemistry/"));
    const std::optional<QJsonObject> close = received(QStringLiteral("close"), 4000);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->value(QStringLiteral("tabId")).toInteger(), 32);
    guard.stop();
}

}  // namespace
