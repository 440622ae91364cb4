// "Your weeks" over the screens: from the start screen and the tray, Back to
// the very screen the user left, and never over a session.
#include "shell_fixture.h"

#include "app/companion_window.h"
#include "app/root_view.h"
#include "features/app_values.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QPushButton* button(QWidget* screen, const char* name)
{
    auto* found = screen->findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

TEST_F(ShellFixture, YourWeeksCoversTheScreenAndBackUncoversItAsTheUserLeftIt)
{
    startApp();
    RootView& root = app->rootView();
    QWidget* start = root.screen();
    QTest::mouseClick(button(start, "weeksEntry"), Qt::LeftButton);
    ASSERT_EQ(root.screenId(), ScreenId::weeks);
    EXPECT_EQ(root.screen()->objectName(), QStringLiteral("weeksScreen"));
    EXPECT_FALSE(start->isVisible());
    QTest::mouseClick(button(root.screen(), "weeksBack"), Qt::LeftButton);
    EXPECT_EQ(root.screen(), start);
    EXPECT_EQ(root.screenId(), ScreenId::start);
    EXPECT_TRUE(start->isVisible());

    // From the tray, over a half-filled setup screen: the words are still there after Back.
    app->values().setStartMode(StartMode::oneTask);
    QWidget* setup = root.screen();
    setup->findChild<QLineEdit*>(QStringLiteral("whatField"))->setText(QStringLiteral("Graphs, chapter 3"));
    window->hide();
    emit host.weeksRequested();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(root.screenId(), ScreenId::weeks);
    QTest::mouseClick(button(root.screen(), "weeksBack"), Qt::LeftButton);
    ASSERT_EQ(root.screen(), setup);
    EXPECT_EQ(setup->findChild<QLineEdit*>(QStringLiteral("whatField"))->text(), QStringLiteral("Graphs, chapter 3"));
}

TEST_F(ShellFixture, DuringASessionTheTraysYourWeeksOnlyOpensTheWindow)
{
    startApp();
    lock();
    ASSERT_TRUE(companion().compact());
    emit host.weeksRequested();
    EXPECT_FALSE(app->values().weeksShown());
    EXPECT_NE(app->rootView().screenId(), ScreenId::weeks);

    // And a session that ends shows its done screen, over which the weeks may open.
    session().stop(true);
    emit host.weeksRequested();
    EXPECT_EQ(app->rootView().screenId(), ScreenId::weeks);
}
