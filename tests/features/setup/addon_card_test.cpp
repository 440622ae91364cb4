#include "features/setup/addon_card.h"

#include "data/settings.h"
#include "services/browser/extension_link.h"
#include "support/event_loop.h"
#include "support/find_child.h"
#include "support/link_peers.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AddonCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link().setPeerCheck(letThisProgramIn);
        link().start();
        ASSERT_NE(link().port(), 0);
    }

    ExtensionLink& link() { return world.services.extensionLink(); }
    QString code() { return world.services.settings().pairingCode(); }

    AddonCard& card()
    {
        if (!_card) {
            _card = std::make_unique<AddonCard>(
                link(), QUrl(QStringLiteral("https://quorvel.test/#add-on")),
                AddonCard::Outside{.findFolder = [this] { return folder; },
                                   .open = [this](const QUrl& address) { opened << address; },
                                   .packaged = [this] { return packaged; }});
            _card->show();
        }
        return *_card;
    }
    void click(const char* name) { QTest::mouseClick(findChildNamed<QPushButton>(card(), name), Qt::LeftButton); }
    QTimer* noticeTimer() { return card().findChild<QTimer*>(QStringLiteral("addonNoticeTimer")); }

    ScreenWorld world;
    std::optional<QString> folder;
    PackagedAddons packaged;
    QList<QUrl> opened;

private:
    std::unique_ptr<AddonCard> _card;
};

TEST_F(AddonCardTest, FollowsTheRealLinkAsTheAddOnConnectsAndGoes)
{
    EXPECT_FALSE(findChildNamed(card(), "addonConnected")->isVisible());
    EXPECT_TRUE(findChildNamed(card(), "addonInvite")->isVisible());
    EXPECT_EQ(findChildNamed<QPushButton>(card(), "pairingCodeChip")->text(), code());
    // The way into either browser family, Firefox's with how long it lasts.
    EXPECT_TRUE(findChildNamed(card(), "addonChromiumSteps")->isVisible());
    EXPECT_TRUE(
        findChildNamed(card(), "addonChromiumSteps")->accessibleName().contains(QStringLiteral("Load unpacked")));
    EXPECT_TRUE(findChildNamed(card(), "addonFirefoxSteps")->isVisible());
    const QString firefox = findChildNamed(card(), "addonFirefoxSteps")->accessibleName();
    for (const QString& part : {QStringLiteral("about:debugging"), QStringLiteral("Load Temporary Add-on"),
                                QStringLiteral("tabs@quorvel.app.xpi"), QStringLiteral("until Firefox restarts")})
        EXPECT_TRUE(firefox.contains(part)) << part.toStdString();

    // Firefox's add-on links the card as Chromium's does.
    auto addon = std::make_unique<AddonPeer>(firefoxOrigin);
    ASSERT_TRUE(addon->open(link().port(), code()));
    ASSERT_TRUE(waitUntil([&] { return link().connected(); }));
    EXPECT_TRUE(findChildNamed(card(), "addonConnected")->isVisible());
    EXPECT_FALSE(findChildNamed(card(), "addonInvite")->isVisible());
    EXPECT_EQ(findChildNamed(card(), "addonConnected")->accessibleName(),
              QStringLiteral("Browser add-on connected — tabs are locked too"));

    addon->socket().close();
    ASSERT_TRUE(waitUntil([&] { return !link().connected(); }));
    EXPECT_TRUE(findChildNamed(card(), "addonInvite")->isVisible());
}

// Once paired the code stays at hand, to pair another browser or the same
// add-on again, and the card says which browser holds the link.
TEST_F(AddonCardTest, ACardBuiltWhileConnectedNamesTheBrowserAndKeepsTheCode)
{
    AddonPeer addon(firefoxOrigin);
    ASSERT_TRUE(addon.open(link().port(), code()));
    addon.send(QStringLiteral(R"({"type":"hello","browser":"Firefox"})"));
    ASSERT_TRUE(waitUntil([&] { return link().browser() == QStringLiteral("Firefox"); }));
    EXPECT_TRUE(findChildNamed(card(), "addonConnected")->isVisible());
    EXPECT_FALSE(findChildNamed(card(), "addonInvite")->isVisible());
    EXPECT_EQ(findChildNamed(card(), "addonLinkedBrowser")->accessibleName(),
              QStringLiteral("Linked with the add-on in Firefox."));
    auto* chip = findChildNamed<QPushButton>(card(), "pairingCodeChip");
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->text(), code());
    EXPECT_TRUE(findChildNamed(card(), "addonCodeHint")->accessibleName().contains(QStringLiteral("another browser")));
    click("pairingCodeChip");
    EXPECT_EQ(QApplication::clipboard()->text(), code());
}

// "New code": the old code stops pairing, the paired add-on is sent away to
// ask for the new one, and the program keeps the new code for its next run.
TEST_F(AddonCardTest, ANewCodeReplacesTheOldOneEverywhere)
{
    const QString old = code();
    AddonPeer addon;
    ASSERT_TRUE(addon.open(link().port(), old));
    ASSERT_TRUE(waitUntil([&] { return card().isVisible() && link().connected(); }));
    click("addonNewCode");
    const QString renewed = findChildNamed<QPushButton>(card(), "pairingCodeChip")->text();
    EXPECT_NE(renewed, old);
    EXPECT_EQ(renewed, link().code());
    EXPECT_EQ(code(), renewed) << "kept in the settings";
    EXPECT_TRUE(card().notice().startsWith(QStringLiteral("New pairing code made.")));
    ASSERT_TRUE(addon.waitClosed());
    EXPECT_EQ(addon.closeCode(), ExtensionLink::closeWrongCode);
    EXPECT_TRUE(findChildNamed(card(), "addonInvite")->isVisible());
    AddonPeer withOld;
    EXPECT_FALSE(withOld.open(link().port(), old, true));
    AddonPeer withNew;
    EXPECT_TRUE(withNew.open(link().port(), renewed, true));
}

// The package reaches Debian's Chromium and Firefox; by-hand steps are only
// for the browsers it cannot reach, and each packaged one says what is left.
TEST_F(AddonCardTest, TellsWhichBrowsersGotTheAddOnFromThePackage)
{
    struct Case {
        PackagedAddons packaged;
        bool chromiumLine;
        bool firefoxLine;
        const char* byHandChromium;
        const char* byHandFirefox;
    };
    const Case cases[] = {
        {{false, false}, false, false, "Chromium, Chrome, Edge, Brave: ", "Firefox: "},
        {{true, false}, true, false, "Chrome, Edge, Brave: ", "Firefox: "},
        {{false, true}, false, true, "Chromium, Chrome, Edge, Brave: ", "Firefox from Mozilla: "},
        {{true, true}, true, true, "Chrome, Edge, Brave: ", "Firefox from Mozilla: "},
    };
    for (const Case& c : cases) {
        packaged = c.packaged;
        AddonCard shown(link(), QUrl(), AddonCard::Outside{.packaged = [&] { return packaged; }});
        shown.show();
        const auto* chromium = shown.findChild<QWidget*>(QStringLiteral("addonPackagedChromium"));
        const auto* firefox = shown.findChild<QWidget*>(QStringLiteral("addonPackagedFirefox"));
        EXPECT_EQ(chromium != nullptr, c.chromiumLine) << c.byHandFirefox;
        EXPECT_EQ(firefox != nullptr, c.firefoxLine) << c.byHandFirefox;
        if (chromium)
            EXPECT_TRUE(chromium->accessibleName().contains(QStringLiteral("Restart Chromium")));
        if (firefox)
            EXPECT_TRUE(firefox->accessibleName().contains(QStringLiteral("twice if it was open")));
        EXPECT_EQ(shown.findChild<QWidget*>(QStringLiteral("addonByHandHeading")) != nullptr,
                  c.chromiumLine || c.firefoxLine);
        EXPECT_TRUE(findChildNamed(shown, "addonChromiumSteps")->accessibleName().startsWith(QLatin1String(c.byHandChromium)));
        EXPECT_TRUE(findChildNamed(shown, "addonFirefoxSteps")->accessibleName().startsWith(QLatin1String(c.byHandFirefox)));
    }
}

TEST_F(AddonCardTest, TheFoldersPathIsSelectableTextBesideItsButton)
{
    folder = world.folder.path();
    auto* path = findChildNamed<QLabel>(card(), "addonFolderPath");
    EXPECT_TRUE(path->isVisible());
    EXPECT_EQ(path->text(), *folder);
    EXPECT_TRUE(path->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(path->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    EXPECT_EQ(path->accessibleName(), QStringLiteral("Add-on folder ") + *folder);
}

TEST_F(AddonCardTest, WithoutAFolderShowMeTheFolderSaysSoForFourSeconds)
{
    click("addonShowFolder");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(card().notice(), QStringLiteral("The extension folder is not next to the app."));
    ASSERT_TRUE(noticeTimer()->isActive());
    EXPECT_GT(noticeTimer()->remainingTime(), 3000);
    EXPECT_EQ(noticeTimer()->interval(), 4000);
}

TEST_F(AddonCardTest, WithAFolderItOpensItAndHowToOpensTheGuide)
{
    folder = world.folder.path();
    click("addonShowFolder");
    click("addonHowTo");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(*folder));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://quorvel.test/#add-on")));
    EXPECT_TRUE(card().notice().isEmpty());
}

TEST_F(AddonCardTest, TheChipCopiesThePairingCodeAndSaysSoForTwoSeconds)
{
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    auto* chip = findChildNamed<QPushButton>(card(), "pairingCodeChip");
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Paste this into the add-on"));
    click("pairingCodeChip");
    EXPECT_EQ(QApplication::clipboard()->text(), code());
    EXPECT_EQ(card().notice(), QStringLiteral("Pairing code copied"));
    EXPECT_TRUE(noticeTimer()->isActive());
    EXPECT_EQ(noticeTimer()->interval(), 2000);
}

TEST(AddonCardUnreachable, SaysWhyWhileAnotherProgramHoldsThePortAndStopsOnceItIsFree)
{
    auto holder = std::make_unique<QTcpServer>();
    ASSERT_TRUE(holder->listen(QHostAddress::LocalHost, 0));
    ExtensionLink link(QStringLiteral("40817263"), holder->serverPort());
    link.start();
    AddonCard card(link, QUrl(), AddonCard::Outside{});
    card.show();
    auto* problem = findChildNamed<QWidget>(card, "addonProblem");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->accessibleName(), link.problem());
    EXPECT_TRUE(findChildNamed<QWidget>(card, "addonInvite")->isVisible()) << "the code is still there for later";

    holder.reset();
    link.start();
    ASSERT_TRUE(link.listening());
    EXPECT_FALSE(problem->isVisible());
}

} // namespace
