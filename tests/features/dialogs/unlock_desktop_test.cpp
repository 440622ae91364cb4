// The unlock question on a real desktop: a real guard watching real windows
// under a window manager asks about a real foreign program, nobody answers,
// and the program's window is kept down.
#include "features/dialogs/session_dialogs.h"
#include "features/dialogs/unlock_dialog.h"
#include "features/theme/app_theme.h"
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/nubbo/agent_mood.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include "support/foreign_program.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

TEST(UnlockOnTheDesktop, AQuestionNobodyAnswersClosesTheWindowAndKeepsItDown)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()) << "needs xmessage";
    AppTheme::dark().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));

    ExtensionLink link(QStringLiteral("40817263"), 0);
    link.start();
    std::unique_ptr<WindowTracker> observer = createWindowTracker();
    WorkspaceGuard guard(link);
    AgentMemory memory(QString(), 0, 0);

    // The program's own window is on the list, as it is when the program
    // itself gathers: it shows while the session gets ready.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.setGeometry(100, 100, 460, 560);
    window.show();
    guard.startGettingReady(QStringLiteral("Chemistry"));
    ASSERT_TRUE(waitUntil([&] { return !guard.allowedItems().isEmpty(); }, 10000)) << "own window never gathered";

    std::vector<std::optional<PermissionAnswer>> answers;
    int asked = 0;
    guard.askUser = [&](const Intruder& intruder, WorkspaceGuard::AnswerDone answer) {
        ++asked;
        askAboutIntruder(&window, intruder, memory, guard.passesLeft(),
                         [&answers, answer](std::optional<PermissionAnswer> given) {
                             answers.push_back(given);
                             answer(given);
                         });
        // Nobody is at the desk: the question runs out, a little sooner than it would.
        if (auto* open = window.findChild<UnlockDialog*>(QStringLiteral("unlockDialog")))
            open->timeout().setInterval(1500);
    };
    guard.lockIn();

    ForeignProgram intruder(QPoint(900, 200));
    const auto foreign = [&]() -> std::optional<WindowInfo> {
        for (const WindowInfo& shown : observer->allWindows())
            if (shown.title == intruder.title)
                return shown;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }, 10000)) << "never asked";
    auto* question = window.findChild<UnlockDialog*>(QStringLiteral("unlockDialog"));
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    EXPECT_TRUE(memory.currentIntruder()) << "Nubbo is not told what it is asking about";

    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }, 5000)) << "the question never ran out";
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->minutes, 0);
    EXPECT_FALSE(answers[0]->addToWork);
    EXPECT_FALSE(memory.currentIntruder());
    ASSERT_TRUE(waitUntil([&] { return foreign() && foreign()->minimized; }, 5000)) << "the window stayed up";

    // Brought back by hand, it goes down again without a second question.
    const WindowHandle handle = foreign()->handle;
    observer->restore(handle);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<WindowInfo> front = observer->getActiveWindow();
            return front && front->handle == handle;
        },
        5000));
    EXPECT_TRUE(waitUntil([&] { return foreign() && foreign()->minimized; }, 5000)) << "restored and left up";
    EXPECT_EQ(asked, 1);
    guard.stop();
}

} // namespace
