// The companion card on a real X desktop, read back from the screen: with a
// compositor (picom) and without one, what lies around the rounded card is
// the desktop, not the window's box in the theme's page colour.
#include "app/companion_window.h"
#include "app/compositing.h"
#include "features/theme/app_theme.h"

#include "support/desktop/x_session.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Near enough: a compositor may blend by a step.
bool alike(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

class CardOnTheDesktop : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "needs a display";
        AppTheme::dark().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // The program's window as it is built: translucent, with the root
        // view painting the page colour and a rounded card in it.
        window.setObjectName(QStringLiteral("mainWindow"));
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto* root = new QWidget;
        root->setObjectName(QStringLiteral("rootView"));
        root->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(root);
        column->setContentsMargins(40, 40, 40, 40);
        auto* card = new QFrame;
        card->setProperty("surface", QStringLiteral("card"));
        column->addWidget(card);
        window.setCentralWidget(root);
        window.resize(560, 720);
        window.show();
        if (GetParam()) {
            compositor.start(QStringLiteral("picom"), {QStringLiteral("--backend"), QStringLiteral("xrender"),
                                                       QStringLiteral("--no-fading-openclose")});
            ASSERT_TRUE(compositor.waitForStarted(5000));
        }
        ASSERT_TRUE(waitUntil([&] { return compositing(window) == GetParam(); }, 10000));
    }

    void TearDown() override
    {
        compositor.kill();
        compositor.waitForFinished(5000);
    }

    QImage screen() const { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

    XSession x;
    QMainWindow window;
    CompanionWindow companion{&window};
    QProcess compositor;
};

TEST_P(CardOnTheDesktop, OnlyTheRoundedCardShows)
{
    bool entered = false;
    companion.enter([&entered] { entered = true; });
    ASSERT_TRUE(waitUntil([&] { return entered && window.isVisible(); }));
    // The window manager and the compositor have drawn it.
    waitUntil([] { return false; }, 700);
    const QRect card(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QImage shown = screen();
    const QColor desktop = shown.pixelColor(card.topLeft() - QPoint(8, 8));
    const QColor corner = shown.pixelColor(card.topLeft() + QPoint(3, 3));
    const QColor middle = shown.pixelColor(card.center());
    const QColor page = AppTheme::current().colors().pageBackground;
    shown.save(QStringLiteral(QUORVEL_BINARY_DIR "/card_on_the_desktop_%1.png").arg(GetParam() ? "picom" : "plain"));
    EXPECT_TRUE(alike(corner, desktop)) << corner.name().toStdString() << " where the desktop is "
                                        << desktop.name().toStdString();
    EXPECT_FALSE(alike(middle, desktop)) << "the card itself shows";
    if (!alike(desktop, page))
        EXPECT_FALSE(alike(corner, page)) << "the window's box shows";

    // Grown back, the window is a window again, with its page.
    bool grown = false;
    companion.leave([&grown] { grown = true; });
    ASSERT_TRUE(waitUntil([&] { return grown; }));
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_TRUE(window.styleSheet().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Compositors, CardOnTheDesktop, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& with) { return with.param ? "picom" : "none"; });

} // namespace
