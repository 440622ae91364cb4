// The add-on card in each of its states, in both themes, as the setup
// screen shows it: by hand only, with browsers the package reached, paired
// (the code still at hand), and just after a new code was made.
#include "features/setup/addon_card.h"

#include "data/settings.h"
#include "features/theme/app_theme.h"
#include "services/browser/extension_link.h"
#include "support/event_loop.h"
#include "support/find_child.h"
#include "support/link_peers.h"
#include "support/screen_world.h"
#include "support/screenshot_compare.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// As wide as the card stands on the setup screen.
constexpr int cardWidth = 504;

struct Shot {
    const char* name;
    bool dark;
};

class AddonCardScreenshot : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override
    {
        (GetParam().dark ? AppTheme::dark() : AppTheme::light()).apply(*qApp);
        // The pairing code is random: the picture shows a fixed one.
        world.services.settings().setPairingCode(QStringLiteral("40817263"));
        // The add-on in these pictures is this test program, not a browser.
        world.services.extensionLink().setPeerCheck(letThisProgramIn);
        world.services.extensionLink().start();
    }
    void TearDown() override
    {
        page.reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }

    AddonCard& show(PackagedAddons packaged)
    {
        page = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* card = new AddonCard(world.services.extensionLink(), QUrl(),
                                   AddonCard::Outside{.findFolder = [] { return std::optional<QString>(
                                                                          QStringLiteral("/usr/lib/quorvel/extension")); },
                                                      .open = [](const QUrl&) {},
                                                      .packaged = [packaged] { return packaged; }},
                                   page.get());
        column->addWidget(card);
        column->addStretch(1);
        return *card;
    }

    QString name() const
    {
        return QLatin1String(GetParam().name) + (GetParam().dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
    }

    ScreenWorld world;
    std::unique_ptr<QWidget> page;
};

const Shot shots[] = {{"addon_card_by_hand", false}, {"addon_card_by_hand", true},
                      {"addon_card_packaged", false}, {"addon_card_packaged", true},
                      {"addon_card_paired", false}, {"addon_card_paired", true},
                      {"addon_card_new_code", false}, {"addon_card_new_code", true}};

TEST_P(AddonCardScreenshot, MatchesItsReference)
{
    const QString shot = QLatin1String(GetParam().name);
    const bool packaged = shot != QLatin1String("addon_card_by_hand");
    AddonCard& card = show(PackagedAddons{.chromium = packaged, .firefox = packaged});
    AddonPeer addon(firefoxOrigin);
    if (shot == QLatin1String("addon_card_paired") || shot == QLatin1String("addon_card_new_code")) {
        ASSERT_TRUE(addon.open(world.services.extensionLink().port(), QStringLiteral("40817263")));
        addon.send(QStringLiteral(R"({"type":"hello","browser":"Firefox"})"));
        ASSERT_TRUE(waitUntil([&] { return world.services.extensionLink().browser() == QStringLiteral("Firefox"); }));
    }
    if (shot == QLatin1String("addon_card_new_code")) {
        renderAt(*page, QSize(cardWidth, 420));
        QTest::mouseClick(find<QPushButton>(card, "addonNewCode"), Qt::LeftButton);
    }
    const QImage picture = renderAt(*page, QSize(cardWidth, 420));
    // A new code is random: the picture is of what the card says about it,
    // in the notice that lies over the window beside the code.
    if (shot == QLatin1String("addon_card_new_code"))
        EXPECT_TRUE(matchesScreenshot(around(picture, *page, *find<QWidget>(*page, "addonNotice")), name()));
    else
        EXPECT_TRUE(matchesScreenshot(picture, name()));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, AddonCardScreenshot, ::testing::ValuesIn(shots),
                         [](const ::testing::TestParamInfo<Shot>& shot) {
                             return std::string(shot.param.name) + (shot.param.dark ? "_dark" : "_light");
                         });

} // namespace
