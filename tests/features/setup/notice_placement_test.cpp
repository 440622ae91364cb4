// Short notices where the user is looking: the add-on card's "Pairing code
// copied" beside the chip on the real setup screen, inside what the window
// shows, in the theme's colours; a notice over a scrolled page at the bottom
// of what is seen of it, not of the whole page.
#include "features/setup/setup_screen.h"
#include "features/theme/app_theme.h"
#include "features/widgets/short_notice.h"

#include "support/find_child.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QRect inWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

struct Sight {
    bool dark;
    QSize window;
};

class NoticePlacement : public ::testing::TestWithParam<Sight> {
  protected:
    void SetUp() override
    {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        (GetParam().dark ? AppTheme::dark() : AppTheme::light()).apply(*app);
    }

    ScreenWorld world;
};

TEST_P(NoticePlacement, PairingCodeCopiedShowsBesideTheChipInsideTheWindow)
{
    SetupOutside outside{.begin = [](auto&&...) {},
                         .addonGuide = QUrl(QStringLiteral("https://quorvel.test/#add-on")),
                         .addon = {.findFolder = [] { return std::optional<QString>(); }, .open = [](const QUrl&) {}}};
    SetupScreen screen(world.context, std::move(outside));
    screen.resize(GetParam().window);
    screen.show();
    QTest::mouseClick(findChildNamed<QPushButton>(screen, "extrasButton"), Qt::LeftButton);
    auto* chip = findChildNamed<QPushButton>(screen, "pairingCodeChip");
    auto* scroll = findChildNamed<QScrollArea>(screen, "setupScroll");
    // As a user reaches it: scrolled into view, then clicked.
    QApplication::processEvents();
    scroll->ensureWidgetVisible(chip);
    QApplication::processEvents();
    QTest::mouseClick(chip, Qt::LeftButton);
    QApplication::processEvents();

    auto* notice = screen.findChild<ShortNotice*>(QStringLiteral("addonNotice"));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Pairing code copied"));
    const QRect placed = inWindow(notice);
    const QRect window = screen.rect();
    EXPECT_TRUE(window.contains(placed)) << placed.y() << " of " << window.height();
    // Over the scrolled page and the footer alike: it is the window's topmost child.
    EXPECT_EQ(screen.children().last(), notice);
    const QRect near = inWindow(chip).adjusted(-40, -placed.height() - 40, 40, placed.height() + 40);
    EXPECT_TRUE(near.intersects(placed));

    // The box follows the theme: never a light box over the dark page.
    const QImage picture = screen.grab().toImage();
    // For people to look at.
    QDir().mkpath(QStringLiteral(QUORVEL_BINARY_DIR "/notice_pictures"));
    picture.save(QStringLiteral(QUORVEL_BINARY_DIR "/notice_pictures/pairing_code_copied_%1_%2.png")
                     .arg(GetParam().dark ? "dark" : "light")
                     .arg(GetParam().window.width()));
    const QColor box = picture.pixelColor(placed.left() + 4, placed.center().y());
    const QColor page = picture.pixelColor(2, 2);
    if (GetParam().dark)
        EXPECT_LT(box.lightness(), 100) << box.name().toStdString();
    EXPECT_GT(std::abs(box.lightness() - notice->palette().color(QPalette::WindowText).lightness()), 100);
    EXPECT_NE(box, page);
}

INSTANTIATE_TEST_SUITE_P(ThemesAndSizes, NoticePlacement,
                         ::testing::Values(Sight{true, {560, 720}}, Sight{false, {560, 720}}, Sight{true, {1366, 768}},
                                           Sight{false, {1366, 768}}),
                         [](const ::testing::TestParamInfo<Sight>& sight) {
                             return QStringLiteral("%1_%2")
                                 .arg(sight.param.dark ? "dark" : "light")
                                 .arg(sight.param.window.width())
                                 .toStdString();
                         });

TEST(ShortNoticeOverAPage, LiesAlongTheBottomOfWhatIsSeenOfIt)
{
    QScrollArea scroll;
    auto* page = new QWidget;
    page->setFixedSize(400, 2000);
    scroll.setWidget(page);
    scroll.resize(420, 300);
    scroll.show();
    scroll.verticalScrollBar()->setValue(500);
    ShortNotice notice(page);
    notice.showMessage(QStringLiteral("Saved to /tmp/week.csv"));
    const QRect seen = QRect(page->mapTo(&scroll, QPoint(0, 0)), page->size()) & scroll.viewport()->geometry();
    const QRect placed(notice.mapTo(&scroll, QPoint(0, 0)), notice.size());
    EXPECT_TRUE(seen.contains(placed));
    EXPECT_GT(placed.bottom(), seen.bottom() - 60);
}

} // namespace
