#pragma once

#include "app/main_window.h"
#include "app/native_host.h"
#include "app/quorvel_app.h"
#include "app/service_container.h"
#include "core/clock.h"
#include "data/journal.h"
#include "data/store.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class CompanionWindow;

// A host whose answers the test sets: a tray or none, or an error.
class FakeHost : public NativeHost {
public:
    bool tray = true;
    bool fails = false;
    int switchedOff = 0;

    bool ensureIcon() override
    {
        if (fails)
            throw std::runtime_error("no session bus");
        return tray;
    }
    void setShortcutsEnabled(bool enabled) override { switchedOff += enabled ? 0 : 1; }
};

// Dialogs that stay open until the test answers them.
struct HeldDialogs {
    std::vector<std::function<void(std::optional<QString>)>> pauseReasons;
    std::vector<std::function<void()>> objectives;
    std::vector<std::function<void(bool)>> gates;
    std::vector<WorkspaceGuard::AnswerDone> intruders;

    ShellDialogs table();
};

// The shell as the program builds it, on a real store in a temporary folder,
// a hand-moved clock, a desktop the test fills with windows, and dialogs the
// test answers.
class ShellFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the root with `withHost` deciding whether there is a host at all.
    void makeApp(bool withHost = true);
    // Starts the root and ends the splash with a click.
    void startApp();
    // Begins a session, gathers the editor onto its list and locks it in.
    void lock();
    // A window of another program comes to the front; the guard looks once.
    void showIntruder();
    // The quit gate's "quit": the session ends with an excuse, then the gate answers.
    void quitThroughGate();

    FocusSession& session() { return services->focusSession(); }
    CompanionWindow& companion() { return services->companionWindow(); }
    WorkspaceGuard& guard() { return services->workspaceGuard(); }

    TempFolder folder;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    std::unique_ptr<Store> store;
    std::unique_ptr<Journal> journal;
    QList<WindowInfo> desktop;
    std::unique_ptr<ServiceContainer> services;
    std::unique_ptr<MainWindow> window;
    FakeHost host;
    HeldDialogs dialogs;
    // The program's own dialogs instead, for a test that answers them as the user would.
    bool realDialogs = false;
    std::unique_ptr<QuorvelApp> app;
    LogCapture log;

private:
    int _runs = 0;
};
