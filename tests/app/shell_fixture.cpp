#include "shell_fixture.h"

#include "app/companion_window.h"
#include "app/root_view.h"
#include "app/splash_screen.h"

ShellDialogs HeldDialogs::table()
{
    ShellDialogs table;
    table.askPauseReason = [this](QWidget*, auto done) { pauseReasons.push_back(std::move(done)); };
    table.showSessionObjectives = [this](QWidget*, const QStringList&, auto done) {
        objectives.push_back(std::move(done));
    };
    table.leaveThroughQuitGate = [this](QWidget*, FocusSession&, auto done) { gates.push_back(std::move(done)); };
    table.askAboutIntruder = [this](QWidget*, const Intruder&, AgentMemory&, int, auto done) {
        intruders.push_back(std::move(done));
    };
    return table;
}

void ShellFixture::SetUp()
{
    // A fresh store each time, so a case never resumes the one before it.
    store = std::make_unique<Store>(clock);
    store->open(folder.file(QStringLiteral("quorvel%1.db").arg(++_runs)));
    journal = std::make_unique<Journal>(folder.path());
    desktop = {WindowInfo{.handle = 1, .title = QStringLiteral("notes.md - Code"), .process = QStringLiteral("code"), .path = {}}};
    GuardDesktop operations{
        .activeWindow = [this]() -> std::optional<WindowInfo> {
            for (const WindowInfo& info : desktop) {
                if (!info.minimized)
                    return info;
            }
            return std::nullopt;
        },
        .allWindows = [this] { return desktop; },
        .minimize =
            [this](WindowHandle handle) {
                for (WindowInfo& info : desktop)
                    info.minimized = info.minimized || info.handle == handle;
            },
        .restore = [](WindowHandle) {},
    };
    services = std::make_unique<ServiceContainer>(
        clock, ServiceContainer::Options{.extensionPort = 0, .guardDesktop = std::move(operations)});
    services->overrideStore(*store);
    services->overrideJournal(*journal);
    window = std::make_unique<MainWindow>();
    services->setMainWindow(*window);
}

void ShellFixture::TearDown()
{
    app.reset();
    services.reset();
    window.reset();
    dialogs = {};
    host.tray = true;
    host.fails = false;
    realDialogs = false;
    host.switchedOff = 0;
    log.clear();
}

void ShellFixture::makeApp(bool withHost)
{
    app = std::make_unique<QuorvelApp>(*services, *window, withHost ? &host : nullptr,
                                       realDialogs ? ShellDialogs{} : dialogs.table());
    window->showCentred();
}

void ShellFixture::startApp()
{
    if (!app)
        makeApp();
    app->start();
    app->rootView().splash()->finish();
}

void ShellFixture::lock()
{
    session().begin(std::nullopt, 50, {QStringLiteral("Chapter 4 problems")}, QStringLiteral("Linear algebra"),
                    QStringLiteral("The exam is on Friday"));
    guard().check(clock.now());
    session().lockIn();
    ASSERT_EQ(session().phase(), FocusPhase::locked);
}

void ShellFixture::showIntruder()
{
    desktop.prepend(WindowInfo{.handle = 2, .title = QStringLiteral("Steam"), .process = QStringLiteral("steam"), .path = {}});
    clock.advanceSecs(1);
    guard().check(clock.now());
}

void ShellFixture::quitThroughGate()
{
    ASSERT_EQ(dialogs.gates.size(), size_t(1));
    auto answer = std::exchange(dialogs.gates, {}).front();
    session().stop(false, QStringLiteral("I give up on this one today"), [answer] { answer(true); });
}
