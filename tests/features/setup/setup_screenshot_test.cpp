#include "features/setup/setup_screen.h"

#include "features/theme/app_theme.h"
#include "data/settings.h"
#include "support/find_child.h"
#include "support/screen_world.h"
#include "support/screenshot_compare.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QSize windowSize(560, 720);

struct Shot {
    const char* name;
    bool dark;
};

class SetupScreenshot : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override
    {
        (GetParam().dark ? AppTheme::dark() : AppTheme::light()).apply(*qApp);
        // The pairing code is random: the picture shows a fixed one.
        world.services.settings().setPairingCode(QStringLiteral("40817263"));
        screen = std::make_unique<SetupScreen>(
            world.context, SetupOutside{.begin = {},
                                        .addonGuide = QUrl(QStringLiteral("https://quorvel.test/#add-on")),
                                        .addon = {.findFolder = [] { return std::optional<QString>(); },
                                                  .open = [](const QUrl&) {}}});
    }
    // The other tests run without a theme, as before.
    void TearDown() override
    {
        screen.reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }

    QString name() const
    {
        return QLatin1String(GetParam().name) + (GetParam().dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
    }

    ScreenWorld world;
    std::unique_ptr<SetupScreen> screen;
};

const Shot shots[] = {{"setup_what", false},       {"setup_what", true},      {"setup_what_extras", false},
                      {"setup_what_extras", true}, {"setup_anchor", false},   {"setup_anchor", true},
                      {"setup_dial_focus", false}, {"setup_dial_focus", true}};

TEST_P(SetupScreenshot, MatchesItsReference)
{
    const QString shot = QLatin1String(GetParam().name);
    renderAt(*screen, windowSize);
    find<QLineEdit>(*screen, "whatField")->setText(QStringLiteral("Kestova graphs L-10"));
    find<QLineEdit>(*screen, "finishField")->setText(QStringLiteral("graph problems 1–5 solved and submitted"));
    find<QLineEdit>(*screen, "whyField")->setText(QStringLiteral("placements in 4 months"));
    // No blinking cursor in the picture.
    screen->setFocus();
    find<QWidget>(*screen, "whatField")->clearFocus();
    if (shot == QLatin1String("setup_what_extras")) {
        QTest::mouseClick(find<QPushButton>(*screen, "extrasButton"), Qt::LeftButton);
        QApplication::processEvents();
        auto* scroll = find<QScrollArea>(*screen, "setupScroll");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    } else if (shot == QLatin1String("setup_anchor")) {
        QTest::mouseClick(find<QPushButton>(*screen, "nextButton"), Qt::LeftButton);
    } else if (shot == QLatin1String("setup_dial_focus")) {
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        find<QWidget>(*screen, "durationDial")->setFocus(Qt::TabFocusReason);
    }
    const QImage picture = renderAt(*screen, windowSize);
    if (shot == QLatin1String("setup_dial_focus"))
        EXPECT_TRUE(matchesScreenshot(around(picture, *screen, *find<QWidget>(*screen, "durationDial")), name()));
    else
        EXPECT_TRUE(matchesScreenshot(picture, name()));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, SetupScreenshot, ::testing::ValuesIn(shots),
                         [](const ::testing::TestParamInfo<Shot>& shot) {
                             return std::string(shot.param.name) + (shot.param.dark ? "_dark" : "_light");
                         });

} // namespace
