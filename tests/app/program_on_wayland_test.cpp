// The whole program on a Wayland desktop whose windows it can guard (sway,
// KDE Plasma's KWin): no warning where the session is set up, and its own
// windows on XWayland, where the companion card takes its corner on top, as
// the compositor itself reports.
#include "app/companion_window.h"
#include "support/desktop/kwin_session.h"
#include "support/desktop/sway_session.h"
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QRect>

#include <gtest/gtest.h>


namespace {

// Where the compositor shows the card, and the work area of its screen.
struct CardPlace {
    QRect card;
    QRect workArea;
    // The window is an X11 one.
    bool onXWayland = false;
};

QRect rectOf(const QJsonValue& value)
{
    return {value[QLatin1String("x")].toInt(), value[QLatin1String("y")].toInt(), value[QLatin1String("width")].toInt(),
            value[QLatin1String("height")].toInt()};
}

// sway's tree: the card is a floating window of the program's process on a
// workspace, whose rect is the work area; its content sits at window_rect
// within the container's rect.
std::optional<CardPlace> findCard(const QJsonObject& node, qint64 pid, const QRect& workspace)
{
    const QRect area = node[QLatin1String("type")].toString() == QLatin1String("workspace")
                           ? rectOf(node[QLatin1String("rect")])
                           : workspace;
    if (node[QLatin1String("pid")].toInteger() == pid) {
        const QRect inner = rectOf(node[QLatin1String("window_rect")]);
        const QRect card(rectOf(node[QLatin1String("rect")]).topLeft() + inner.topLeft(), inner.size());
        if (card.size() == CompanionWindow::cardSize)
            return CardPlace{card, area, node[QLatin1String("shell")].toString() == QLatin1String("xwayland")};
    }
    for (const char* key : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node[QLatin1String(key)].toArray())
            if (std::optional<CardPlace> found = findCard(child.toObject(), pid, area))
                return found;
    return std::nullopt;
}

std::optional<CardPlace> cardOn(const SwaySession& sway, qint64 pid)
{
    return findCard(sway.tree(), pid, {});
}

// KWin's own list: the frame of a frameless window is the window.
std::optional<CardPlace> cardOn(const KWinSession& kwin, qint64 pid)
{
    const QJsonObject desktop = kwin.desktop();
    for (const QJsonValue& window : desktop[QLatin1String("windows")].toArray()) {
        const QRect frame = rectOf(window);
        if (window[QLatin1String("pid")].toInteger() == pid && frame.size() == CompanionWindow::cardSize)
            return CardPlace{frame, rectOf(desktop[QLatin1String("workArea")]),
                             window[QLatin1String("xwayland")].toBool()};
    }
    return std::nullopt;
}

template <typename Session>
class ProgramOnWayland : public testing::Test {
  protected:
    Session desktop{true};
};

// KWin always runs its XWayland; sway only when asked.
template <>
class ProgramOnWayland<KWinSession> : public testing::Test {
  protected:
    KWinSession desktop;
};

using Desktops = testing::Types<SwaySession, KWinSession>;
TYPED_TEST_SUITE(ProgramOnWayland, Desktops);

TYPED_TEST(ProgramOnWayland, SaysNothingWhereTheSessionIsSetUpAndPutsTheCardInItsCornerOnXWayland)
{
    ASSERT_TRUE(this->desktop.failure().isEmpty()) << this->desktop.failure().toStdString();
    TempFolder home;
    ProgramDriver program(home.path(), ProgramDriver::fasterClock(1), ProgramDriver::freePort());
    const QProcessEnvironment session = this->desktop.clientEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"})
        if (session.contains(QString::fromLatin1(name)))
            program.addEnvironment(QString::fromLatin1(name), session.value(QString::fromLatin1(name)));
    ASSERT_TRUE(program.start()) << program.output().toStdString();

    std::optional<bool> warned;
    const bool ready = program.setUpSession(25, 0, [&](const QString& screen) {
        if (screen == QStringLiteral("02_setup"))
            warned = program.visible(QStringLiteral("unwatchedWindows"));
    });
    ASSERT_TRUE(ready) << program.problem().toStdString();
    ASSERT_TRUE(warned);
    EXPECT_FALSE(*warned) << "the setup screen warned about Wayland windows";

    ASSERT_TRUE(program.click(QStringLiteral("lockIn")) && program.waitFor([&] { return program.cardShowing(); }))
        << program.output().toStdString();
    std::optional<CardPlace> place;
    QPoint corner;
    ASSERT_TRUE(program.waitFor([&] {
        place = cardOn(this->desktop, program.processId());
        corner = place ? CompanionWindow::startCorner(place->workArea) : QPoint();
        return place && place->card.topLeft() == corner;
    })) << "the card is at " << (place ? place->card.x() : -1) << ", " << (place ? place->card.y() : -1)
        << "; its corner is " << corner.x() << ", " << corner.y()
        << "; the program said: " << program.output().toStdString();
    EXPECT_TRUE(place->onXWayland);
}

} // namespace
