// Each screen at its real size, compared with the reference pictures under
// docs/screens/ that people look at in review.
#include "features/theme/app_theme.h"
#include "features/companion/companion_screen.h"
#include "features/ready/ready_screen.h"
#include "features/session/session_screen.h"
#include "features/widgets/phone_key_card.h"
#include "services/phone/firestore_transport.h"
#include "services/phone/phone_link.h"
#include "services/session/focus_session.h"
#include "support/firestore_fake.h"
#include "support/screens_world.h"
#include "support/screenshot_compare.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QSize mainWindow(560, 720);
const QSize suspendedWindow(460, 560);

const std::vector<ScreensWorld::Tab> studyTabs = {
    {1, QStringLiteral("https://www.youtube.com/watch?v=Alk3n3sXYZ1"),
     QStringLiteral("Organic chemistry: alkenes explained")},
    {2, QStringLiteral("https://en.wikipedia.org/wiki/Alkene"), QStringLiteral("Alkene - Wikipedia")},
    {3, QStringLiteral("https://pubchem.ncbi.nlm.nih.gov/compound/Ethene"), QStringLiteral("Ethene | PubChem")},
    {4, QStringLiteral("https://www.reddit.com/r/chemistry/"), QStringLiteral("r/chemistry")},
    {5, QStringLiteral("https://www.youtube.com/watch?v=Fun5tuffXYZ"), QStringLiteral("Top 10 movie bloopers")},
};

struct Theme {
    const char* name;
    AppTheme (*make)();
};
const Theme themes[] = {{"light", &AppTheme::light}, {"dark", &AppTheme::dark}};

QApplication& app()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

class Screenshots : public testing::Test {
protected:
    void TearDown() override { AppTheme::dark().apply(app()); }
};

TEST_F(Screenshots, ReadyScreenWithItems)
{
    for (const Theme& theme : themes) {
        theme.make().apply(app());
        ScreensWorld world;
        world.beginSession(50);
        world.showTabs(studyTabs);
        world.guardLooks();
        ReadyScreen screen(world.context());
        EXPECT_TRUE(matchesScreenshot(render(screen, mainWindow), QStringLiteral("ready_screen_") + theme.name));
    }
}

// Where the keyboard is: on a row's remove button, on the answer for a window
// that is not going on the list, on the filled button.
TEST_F(Screenshots, ReadyScreenWithTheKeyboardOnARow)
{
    for (const Theme& theme : themes) {
        theme.make().apply(app());
        ScreensWorld world;
        world.beginSession(50);
        world.showTabs(studyTabs);
        world.guardLooks();
        ReadyScreen screen(world.context());
        renderAt(screen, mainWindow);
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        const std::pair<const char*, const char*> shots[] = {{"removeItem", "ready_row_remove_focus_"},
                                                             {"itIsTheWork", "ready_row_answer_focus_"},
                                                             {"lockIn", "ready_lock_in_focus_"}};
        for (const auto& [prefix, picture] : shots) {
            QWidget* held = nullptr;
            for (QWidget* widget : screen.findChildren<QWidget*>()) {
                if (widget->objectName().startsWith(QLatin1String(prefix))) {
                    held = widget;
                    break;
                }
            }
            ASSERT_NE(held, nullptr) << prefix;
            held->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(matchesScreenshot(around(renderAt(screen, mainWindow), screen, *held),
                                          QLatin1String(picture) + theme.name));
        }
    }
}

TEST_F(Screenshots, SessionScreenRunningAndPaused)
{
    for (const Theme& theme : themes) {
        theme.make().apply(app());
        ScreensWorld world;
        world.beginSession(50);
        world.showTabs({studyTabs.begin(), studyTabs.begin() + 3});
        world.guardLooks();
        world.session().lockIn();
        world.passSeconds(12 * 60 + 7);
        world.grantPassOn(4, studyTabs[3].url, studyTabs[3].title);
        world.passSeconds(95);
        {
            SessionScreen screen(world.context(), {});
            EXPECT_TRUE(matchesScreenshot(render(screen, suspendedWindow),
                                          QStringLiteral("session_screen_running_") + theme.name));
        }
        world.session().pause(QStringLiteral("The doorbell rang, a parcel for the flat upstairs"));
        SessionScreen screen(world.context(), {});
        EXPECT_TRUE(matchesScreenshot(render(screen, suspendedWindow),
                                      QStringLiteral("session_screen_paused_") + theme.name));
    }
}

// The card as the ready screen shows it before the user asks for a key (a
// key is random, so the states that show one are left to the card's tests).
TEST_F(Screenshots, PhoneKeyCardBeforeAKey)
{
    FirestoreFake fake;
    ManualClock clock{QDateTime(QDate(2027, 3, 2), QTime(9, 0))};
    PhoneLink link(std::make_unique<FirestoreTransport>(fake.endpoint(), QString::fromLatin1(FirestoreFake::project),
                                                        QString::fromLatin1(FirestoreFake::database), clock),
                   [] { return QString(); }, [](const QString&) {}, clock);
    for (const Theme& theme : themes) {
        theme.make().apply(app());
        QWidget page;
        page.setObjectName(QStringLiteral("rootView"));
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(24, 12, 24, 12);
        layout->addWidget(new PhoneKeyCard(link, [] { return 50; }));
        EXPECT_TRUE(matchesScreenshot(render(page, QSize(560, 150)), QStringLiteral("phone_key_card_") + theme.name));
    }
}

// Fixed artwork: the card looks the same over any desktop and in either theme.
TEST_F(Screenshots, CompanionCardInItsThreeBorderStates)
{
    ScreensWorld world;
    world.lockIn(30, QStringLiteral("Alkenes: addition reactions and their mechanisms"));
    world.passSeconds(3 * 60 + 12);
    {
        CompanionScreen screen(world.context(), {});
        EXPECT_EQ(screen.border(), CardBorder::quiet);
        EXPECT_TRUE(matchesScreenshot(render(screen, CompanionScreen::cardWindow), QStringLiteral("companion_quiet")));
    }
    world.passSeconds(21 * 60);
    {
        CompanionScreen screen(world.context(), {});
        EXPECT_EQ(screen.border(), CardBorder::amber);
        EXPECT_TRUE(matchesScreenshot(render(screen, CompanionScreen::cardWindow), QStringLiteral("companion_amber")));
    }
    world.session().phoneSeen();
    CompanionScreen screen(world.context(), {});
    EXPECT_EQ(screen.border(), CardBorder::red);
    EXPECT_TRUE(matchesScreenshot(render(screen, CompanionScreen::cardWindow), QStringLiteral("companion_red")));
}

} // namespace
