// The companion window and the tray on a real X desktop with a window
// manager: where the card lands, what the window manager is told, and
// whether a tray is found.
#include "app/companion_window.h"
#include "app/tray_host.h"

#include "support/desktop/x_session.h"
#include "support/event_loop.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

class OnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "needs a display";
        window.setObjectName(QStringLiteral("card"));
        window.resize(560, 720);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return x.managed(id()); }, 15000));
    }

    // The window's own id: a new window type gives it a new native window.
    xcb_window_t id() { return xcb_window_t(window.windowHandle()->winId()); }

    // Where the window's contents sit on the screen, as the X server has it.
    QRect geometry()
    {
        xcb_connection_t* connection = x.connection();
        std::unique_ptr<xcb_get_geometry_reply_t, FreeDeleter> size(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id()), nullptr));
        std::unique_ptr<xcb_translate_coordinates_reply_t, FreeDeleter> place(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id(), x.root(), 0, 0), nullptr));
        if (!size || !place)
            return {};
        return QRect(place->dst_x, place->dst_y, size->width, size->height);
    }

    bool inState(const char* state)
    {
        const auto states = x.items(id(), "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), x.atom(state)) != states.end();
    }

    bool settlesAt(const QRect& wanted)
    {
        return waitUntil([&] { return geometry() == wanted; }, 5000);
    }

    // The card as the user leaves it after dragging it: the window manager moves it.
    void dragTo(QPoint to)
    {
        const uint32_t xAndY = (1u << 8) | (1u << 9);
        const uint32_t fromAUser = 2u << 12;
        x.ask(id(), "_NET_MOVERESIZE_WINDOW", {xAndY | fromAUser, uint32_t(to.x()), uint32_t(to.y()), 0, 0});
    }

    XSession x;
    QLabel window{QStringLiteral("Nubbo")};
    CompanionWindow companion{&window};
};

const QRect cornerCard(QPoint(1666, 786), CompanionWindow::cardSize);

// A panel the window manager keeps room for along one edge of the screen, as
// a desktop's bar does: a dock window with struts. It goes with the test.
class Panel {
public:
    enum Edge { top, bottom };

    Panel(XSession& x, Edge edge, uint16_t thickness) : _x(x), _window(x.createWindow(1920, thickness))
    {
        const xcb_atom_t cardinal = XCB_ATOM_CARDINAL;
        _x.setItems(_window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, {_x.atom("_NET_WM_WINDOW_TYPE_DOCK")});
        // left, right, top, bottom, then the start and end of each edge's span.
        std::vector<uint32_t> strut(12, 0);
        strut[edge == top ? 2 : 3] = thickness;
        strut[edge == top ? 9 : 11] = 1919;
        _x.setItems(_window, "_NET_WM_STRUT_PARTIAL", cardinal, strut);
        _x.setItems(_window, "_NET_WM_STRUT", cardinal, {strut.begin(), strut.begin() + 4});
        _x.map(_window);
        xcb_flush(_x.connection());
    }
    ~Panel()
    {
        xcb_destroy_window(_x.connection(), _window);
        xcb_flush(_x.connection());
    }

private:
    XSession& _x;
    xcb_window_t _window;
};

bool workAreaIs(const QRect& wanted)
{
    return waitUntil([&] { return QGuiApplication::primaryScreen()->availableGeometry() == wanted; }, 10000);
}

} // namespace

TEST_F(OnTheDesktop, TheCardSitsInTheCornerAboveOthersAndOutOfTheTaskbar)
{
    companion.enter();
    ASSERT_TRUE(settlesAt(cornerCard)) << geometry().x() << "," << geometry().y() << " " << geometry().width() << "x"
                                       << geometry().height();
    EXPECT_TRUE(waitUntil([&] { return inState("_NET_WM_STATE_ABOVE") && inState("_NET_WM_STATE_SKIP_TASKBAR"); }));

    companion.suspend();
    EXPECT_TRUE(waitUntil([&] { return geometry().size() == CompanionWindow::suspendedSize; }));
    EXPECT_TRUE(waitUntil([&] { return !inState("_NET_WM_STATE_SKIP_TASKBAR") && inState("_NET_WM_STATE_ABOVE"); }))
        << "back in the taskbar, still above the others";

    companion.resume();
    EXPECT_TRUE(settlesAt(cornerCard));
    EXPECT_TRUE(waitUntil([&] { return inState("_NET_WM_STATE_SKIP_TASKBAR"); }));

    companion.leave({});
    EXPECT_TRUE(waitUntil([&] { return geometry().size() == CompanionWindow::mainSize; }));
    EXPECT_TRUE(waitUntil([&] { return !inState("_NET_WM_STATE_ABOVE") && !inState("_NET_WM_STATE_SKIP_TASKBAR"); }));
}

TEST_F(OnTheDesktop, ADraggedCardIsRememberedAcrossSuspendAndForgottenByTheNextSession)
{
    companion.enter();
    ASSERT_TRUE(settlesAt(cornerCard));
    const QRect dragged(QPoint(400, 300), CompanionWindow::cardSize);
    dragTo(dragged.topLeft());
    ASSERT_TRUE(settlesAt(dragged));
    ASSERT_TRUE(waitUntil([&] { return window.pos() == dragged.topLeft(); })) << "the program hears of the move";

    companion.suspend();
    ASSERT_TRUE(waitUntil([&] { return geometry().size() == CompanionWindow::suspendedSize; }));
    companion.resume();
    EXPECT_TRUE(settlesAt(dragged));

    companion.leave({});
    ASSERT_TRUE(waitUntil([&] { return geometry().size() == CompanionWindow::mainSize; }));
    companion.enter();
    EXPECT_TRUE(settlesAt(cornerCard));
}

TEST_F(OnTheDesktop, ABurstOfSuspendAndResumeIsAppliedInOrder)
{
    companion.enter();
    ASSERT_TRUE(settlesAt(cornerCard));
    int changes = 0;
    QObject::connect(&companion, &CompanionWindow::changed, [&] { ++changes; });
    companion.suspend();
    companion.resume();
    companion.suspend();
    companion.resume();
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(companion.compact());
    EXPECT_TRUE(settlesAt(cornerCard));
    EXPECT_TRUE(waitUntil([&] { return inState("_NET_WM_STATE_SKIP_TASKBAR"); }));
}

TEST_F(OnTheDesktop, UnderATopPanelTheCardSitsInTheWorkAreasCorner)
{
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(whole, QRect(0, 0, 1920, 1080));
    {
        Panel top(x, Panel::top, 32);
        ASSERT_TRUE(workAreaIs(QRect(0, 32, 1920, 1048))) << "the window manager never made room for the panel";
        companion.enter();
        // 24 pixels from the work area's right and bottom edges, the panel's height below the screen's top.
        const QRect expected(QPoint(1666, 32 + 1048 - 270 - 24), CompanionWindow::cardSize);
        EXPECT_TRUE(settlesAt(expected)) << geometry().x() << "," << geometry().y();
        companion.leave({});
    }
    EXPECT_TRUE(workAreaIs(whole)) << "the panel went with the test";
}

// Panels that come and go while the card shows: a card in its corner keeps
// to the corner, a card the user dragged only stays whole inside.
TEST_F(OnTheDesktop, APanelThatComesWhileTheCardShowsMovesTheCardOutOfItsWay)
{
    companion.enter();
    ASSERT_TRUE(settlesAt(cornerCard));
    const QRect aboveTheBar(QPoint(1666, 1016 - 270 - 24), CompanionWindow::cardSize);
    {
        Panel bottom(x, Panel::bottom, 64);
        ASSERT_TRUE(workAreaIs(QRect(0, 0, 1920, 1016)));
        EXPECT_TRUE(settlesAt(aboveTheBar)) << geometry().x() << "," << geometry().y();
    }
    ASSERT_TRUE(workAreaIs(QRect(0, 0, 1920, 1080)));
    EXPECT_TRUE(settlesAt(cornerCard)) << "back to the corner once the bar went";

    const QRect dragged(QPoint(400, 790), CompanionWindow::cardSize);
    dragTo(dragged.topLeft());
    ASSERT_TRUE(settlesAt(dragged));
    ASSERT_TRUE(waitUntil([&] { return window.geometry() == dragged; }));
    {
        Panel bottom(x, Panel::bottom, 64);
        ASSERT_TRUE(workAreaIs(QRect(0, 0, 1920, 1016)));
        EXPECT_TRUE(settlesAt(QRect(QPoint(400, 1016 - 270), CompanionWindow::cardSize)))
            << geometry().x() << "," << geometry().y();
    }
    companion.leave({});
}

TEST(Tray, TheIconIsThereExactlyWhenTheDesktopHasATray)
{
    TrayHost host;
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_FALSE(host.ensureIcon());
    EXPECT_EQ(host.icon(), nullptr);

    QProcess tray;
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
    ASSERT_TRUE(tray.waitForStarted());
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
    EXPECT_TRUE(host.ensureIcon());
    ASSERT_NE(host.icon(), nullptr);
    EXPECT_FALSE(host.icon()->icon().isNull());
    QStringList entries;
    for (const QAction* action : host.menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("Open Quorvel"), QStringLiteral("Your weeks"), QStringLiteral("Exit")}));

    int exits = 0;
    int weeks = 0;
    QObject::connect(&host, &NativeHost::exitRequested, [&] { ++exits; });
    QObject::connect(&host, &NativeHost::weeksRequested, [&] { ++weeks; });
    host.menu()->actions().at(1)->trigger();
    EXPECT_EQ(weeks, 1);
    host.menu()->actions().last()->trigger();
    EXPECT_EQ(exits, 1);
    tray.kill();
    tray.waitForFinished();
}
