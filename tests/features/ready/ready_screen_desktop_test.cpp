// The ready screen on a real desktop: the real guard under a window manager
// gathering real windows, and a real add-on client reporting tabs.
#include "app/service_container.h"
#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "features/app_values.h"
#include "features/ready/ready_screen.h"
#include "features/widgets/work_item_list.h"
#include "features/widgets/work_item_tile.h"
#include "services/browser/extension_link.h"
#include "services/monitor/window_tracker.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"
#include "support/event_loop.h"
#include "support/link_peers.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A window of a real program, open while the object lives.
class OpenWindow {
public:
    explicit OpenWindow(const QString& windowTitle) : title(windowTitle)
    {
        _process.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                                                    QStringLiteral("300x200+100+100"), QStringLiteral("Reading notes")});
    }
    ~OpenWindow()
    {
        _process.kill();
        _process.waitForFinished(3000);
    }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    const QString title;

private:
    QProcess _process;
};

class ReadyScreenOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X desktop with a window manager";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()) << "needs xmessage";
        store.open(folder.file(QStringLiteral("quorvel.db")));
        services.overrideStore(store);
        services.overrideJournal(journal);
        services.extensionLink().setPeerCheck(letThisProgramIn);
        services.extensionLink().start();
        session().begin(std::nullopt, 50, {QStringLiteral("Chapter 3")}, QStringLiteral("Organic chemistry"),
                        QStringLiteral("the exam"));
        screen = std::make_unique<ReadyScreen>(context);
    }

    void TearDown() override
    {
        screen.reset();
        session().cancel();
    }

    FocusSession& session() { return services.focusSession(); }
    WorkspaceGuard& guard() { return services.workspaceGuard(); }

    void connectAddon(const QString& tabs)
    {
        ExtensionLink& link = services.extensionLink();
        ASSERT_TRUE(addon.open(link.port(), services.settings().pairingCode()));
        addon.send(QStringLiteral(R"({"type":"hello","browser":"Chrome"})"));
        addon.send(QStringLiteral(R"({"type":"tabs","tabs":%1})").arg(tabs));
        ASSERT_TRUE(waitUntil([&] { return !link.tabs().isEmpty(); }));
    }

    bool windowShown(const QString& title)
    {
        for (const WindowInfo& window : observer->allWindows())
            if (window.title == title && !window.minimized)
                return true;
        return false;
    }

    QStringList tileIds() const
    {
        QStringList ids;
        for (const WorkItemTile* tile : screen->allowedList()->tiles())
            ids << tile->item().id();
        return ids;
    }

    WorkItemTile* tile(const QString& id) const
    {
        for (WorkItemTile* tile : screen->allowedList()->tiles())
            if (tile->item().id() == id)
                return tile;
        return nullptr;
    }

    bool visible(const char* name) const
    {
        auto* widget = screen->findChild<QWidget*>(QLatin1String(name));
        return widget && widget->isVisibleTo(screen.get());
    }

    TempFolder folder;
    Store store{SystemClock::instance()};
    Journal journal{folder.path()};
    AppValues values;
    ServiceContainer services{SystemClock::instance(), {.extensionPort = 0}};
    ScreenContext context{services, values};
    AddonPeer addon;
    std::unique_ptr<WindowTracker> observer = createWindowTracker();
    std::unique_ptr<ReadyScreen> screen;
};

const QString studyTabs = QStringLiteral(
    R"([{"id":11,"url":"https://www.youtube.com/watch?v=Alk3n3sXYZ1","title":"Organic chemistry: alkenes","active":false},)"
    R"({"id":12,"url":"https://en.wikipedia.org/wiki/Alkene","title":"Alkene - Wikipedia","active":true},)"
    R"({"id":13,"url":"https://www.reddit.com/r/chemistry/","title":"r/chemistry","active":false}])");

TEST_F(ReadyScreenOnTheDesktop, TheListGrowsWithinATickGroupedAppsSitesVideos)
{
    EXPECT_TRUE(visible("nothingOpenYet"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("nothingOpenYet"))->text(), QStringLiteral("Nothing open yet."));
    EXPECT_FALSE(visible("allowedList"));
    EXPECT_FALSE(visible("notOnListBox"));

    connectAddon(studyTabs);
    ASSERT_TRUE(waitUntil([&] { return tileIds().size() == 2; }, 3000));
    EXPECT_FALSE(visible("nothingOpenYet"));
    EXPECT_TRUE(visible("notOnListBox"));

    OpenWindow notes(QStringLiteral("Alkene notes"));
    ASSERT_TRUE(waitUntil([&] { return windowShown(notes.title); }, 10000));
    QElapsedTimer sinceShown;
    sinceShown.start();
    ASSERT_TRUE(waitUntil([&] { return tileIds().size() == 3; }, 5000));
    // One look a second: the tile comes with the next look.
    EXPECT_LE(sinceShown.elapsed(), 1500);
    EXPECT_EQ(tileIds(), QStringList({QStringLiteral("app:xmessage"), QStringLiteral("site:en.wikipedia.org"),
                                      QStringLiteral("video:alk3n3sxyz1")}));
    EXPECT_EQ(tile(QStringLiteral("app:xmessage"))->title(), notes.title);
}

TEST_F(ReadyScreenOnTheDesktop, NotPartOfThisWorkRemovesTheTileAndReopeningDoesNotBringItBack)
{
    const QString id = QStringLiteral("app:xmessage");
    {
        OpenWindow notes(QStringLiteral("Alkene notes"));
        ASSERT_TRUE(waitUntil([&] { return tile(id) != nullptr; }, 10000));
        tile(id)->removeButton()->click();
        EXPECT_EQ(tile(id), nullptr);
        EXPECT_FALSE(guard().allowedItems().contains(itemForApp(QStringLiteral("xmessage"), QString())));
    }
    OpenWindow again(QStringLiteral("Alkene notes"));
    ASSERT_TRUE(waitUntil([&] { return windowShown(again.title); }, 10000));
    waitUntil([] { return false; }, 2500);
    EXPECT_EQ(tile(id), nullptr);
    EXPECT_TRUE(visible("nothingOpenYet"));
}

TEST_F(ReadyScreenOnTheDesktop, LockItInWithItemsInTheBoxLocksAnyway)
{
    connectAddon(studyTabs);
    ASSERT_TRUE(waitUntil([&] { return visible("notOnListBox"); }, 3000));
    const auto rows = screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notOnListRow:")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->property("itemId").toString(), QStringLiteral("site:reddit.com"));

    screen->findChild<QPushButton*>(QStringLiteral("lockIn"))->click();
    EXPECT_EQ(session().phase(), FocusPhase::locked);
    EXPECT_EQ(guard().phase(), GuardPhase::locked);
    // Held back, so not on the list: the lock loop treats it as an intruder.
    ASSERT_NE(guard().workspace(), nullptr);
    EXPECT_FALSE(guard().workspace()->isAllowed(QStringLiteral("site:reddit.com")));
    session().stop(false);
}

} // namespace
