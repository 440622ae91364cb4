#pragma once

#include "services/browser/extension_link.h"
#include "services/workspace/workspace_guard.h"
#include "support/link_peers.h"
#include "support/log_capture.h"
#include "support/qt_print.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A desktop that behaves like one: a minimised window stays minimised until
// the test brings it back, and a restored window comes to the front.
struct FakeDesktop {
    QList<WindowInfo> windows;
    std::optional<WindowHandle> front;
    std::vector<WindowHandle> minimised;
    std::vector<WindowHandle> restored;

    WindowInfo* find(WindowHandle handle);
    GuardDesktop operations();
};

// A question the guard asked and the test answers when it likes.
struct Question {
    Intruder intruder;
    WorkspaceGuard::AnswerDone answer;
};

PermissionAnswer closeIt();
PermissionAnswer pass(int minutes);
PermissionAnswer addToWork(const QString& reason);
inline const QString goodReason = QStringLiteral("I need this site for my project research today");

// A guard on a hand-moved clock and a fake desktop, with a real add-on link
// that a real WebSocket client can join. The guard's own timer is set so
// long that it never fires: the tests tick it by hand.
class GuardFixture : public testing::Test {
protected:
    static inline const QString pairingCode = QStringLiteral("40817263");

    void SetUp() override;

    void makeGuard(std::chrono::milliseconds questionLimit = WorkspaceGuard::defaultQuestionLimit);
    // The add-on joins and says which browser it runs in.
    void connectAddon(const QString& browser = QStringLiteral("Chrome"));
    void disconnectAddon();
    // The add-on reports its whole tab list; waits until the link holds it.
    void showTabs(const QList<BrowserTab>& tabs);

    WindowHandle show(const QString& process, const QString& title, const QString& path = QString());
    void bringToFront(WindowHandle handle);
    void unminimise(WindowHandle handle);
    void close(WindowHandle handle);

    // Moves the clock on a second at a time, the guard checking each second.
    void tick(int seconds = 1);
    void startLocked(const QString& context = QStringLiteral("Linear algebra"));

    // What the add-on has been sent since the last call, as "close 3" or
    // "notice 3 <text>", in order.
    QStringList addonMessages();

    static QStringList idsAndTitles(const QList<WorkItem>& items);
    static QStringList ids(const QList<WorkItem>& items);

    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    LogCapture log;
    ExtensionLink link{pairingCode, 0, clock};
    FakeDesktop desktop;
    std::unique_ptr<WorkspaceGuard> guard;
    std::unique_ptr<AddonPeer> addon;
    std::vector<Question> questions;
    int caught = 0;
    std::vector<std::pair<QString, int>> passesGranted;
    std::vector<std::pair<QString, QString>> keptItems;

private:
    WindowHandle _nextHandle = 0x1000;
    qsizetype _messagesRead = 0;
};
