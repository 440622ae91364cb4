#include "app/screens.h"
#include "data/settings.h"
#include "features/setup/setup_screen.h"
#include "features/start/start_screen.h"
#include "services/session/focus_session.h"

#include "support/find_child.h"
#include "support/screen_world.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SetupFactory, TheRootsSetupScreenHandsTheSessionOverToTheRealSession)
{
    ScreenWorld world;
    FocusSession& session = world.services.focusSession();
    std::unique_ptr<QWidget> start(makeScreen(ScreenId::start, world.context, {}, nullptr));
    EXPECT_NE(qobject_cast<StartScreen*>(start.get()), nullptr);
    std::unique_ptr<QWidget> screen(makeScreen(ScreenId::setup, world.context, {}, nullptr));
    ASSERT_NE(qobject_cast<SetupScreen*>(screen.get()), nullptr);
    screen->show();
    QTest::keyClicks(findChildNamed<QLineEdit>(*screen, "whatField"), QStringLiteral("  Kestova graphs  "));
    QTest::keyClicks(findChildNamed<QLineEdit>(*screen, "whyField"), QStringLiteral("placements"));
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "nextButton"), Qt::LeftButton);
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "nextButton"), Qt::LeftButton);

    EXPECT_EQ(session.phase(), FocusPhase::gettingReady);
    EXPECT_EQ(session.what(), QStringLiteral("Kestova graphs"));
    EXPECT_EQ(session.minutes(), 50);
    // An empty finish line leaves the session without an objective.
    EXPECT_TRUE(session.objectives().isEmpty());
    EXPECT_EQ(world.services.settings().lastWhy(), QStringLiteral("placements"));
    session.cancel();
}

} // namespace
