#include "features/start/start_screen.h"

#include "features/agent/agent_view.h"
#include "features/theme/app_theme.h"
#include "support/find_child.h"
#include "support/screen_world.h"
#include "support/screenshot_compare.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StartScreenTest : public ::testing::Test {
protected:
    StartScreen& open()
    {
        StartOutside outside{
            .feedbackForm = QUrl(QStringLiteral("https://forms.quorvel.test/feedback")),
            .updates = {.runningVersion = QStringLiteral("0.3.11"),
                        .site = {.manifestAddress = QStringLiteral("https://127.0.0.1:1/version.json"),
                                 .rootPage = QStringLiteral("https://127.0.0.1:1/"),
                                 .hosts = {QStringLiteral("127.0.0.1")}},
                        .open = [this](const QUrl& address) { opened << address; }}};
        screen = std::make_unique<StartScreen>(world.context, std::move(outside));
        return *screen;
    }

    ScreenWorld world;
    std::unique_ptr<StartScreen> screen;
    QList<QUrl> opened;
};

TEST_F(StartScreenTest, TheTwoChoicesSetTheWayOfWorking)
{
    open().show();
    EXPECT_EQ(findChildNamed<QLabel>(*screen, "startTitle")->text(), QStringLiteral("How do you want to work?"));
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "startAgent")->headline(),
              QStringLiteral("Right. What are we on?"));
    auto* oneTask = findChildNamed<QPushButton>(*screen, "oneTaskChoice");
    auto* schedule = findChildNamed<QPushButton>(*screen, "dayScheduleChoice");
    EXPECT_EQ(oneTask->accessibleName(), QStringLiteral("One task at a time"));
    EXPECT_EQ(schedule->accessibleDescription(),
              QStringLiteral("Drag tasks into the hours left today, then start each one from there."));
    // The whole row is the target, the subtitle included.
    QTest::mouseClick(oneTask, Qt::LeftButton, {}, QPoint(oneTask->width() / 2, oneTask->height() - 8));
    EXPECT_EQ(world.values.startMode(), StartMode::oneTask);
    QTest::mouseClick(schedule, Qt::LeftButton);
    EXPECT_EQ(world.values.startMode(), StartMode::daySchedule);
}

TEST_F(StartScreenTest, AfterFinishedSessionsNubboGreetsBack)
{
    world.store.setSetting(QStringLiteral("sessions_finished"), QStringLiteral("3"));
    world.store.setSetting(QStringLiteral("last_context"), QStringLiteral("graphs"));
    open();
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "startAgent")->headline(), QStringLiteral("Back again."));
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "startAgent")->detail(),
              QStringLiteral("Last time: graphs. 3 finished so far."));
}

TEST_F(StartScreenTest, TheFeedbackLinkOpensTheFormAndTheBylineSitsAtTheFoot)
{
    open().show();
    auto* link = findChildNamed<QAbstractButton>(*screen, "feedbackLink");
    EXPECT_EQ(link->text(), QStringLiteral("Feedback, questions, or suggestions"));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://forms.quorvel.test/feedback"))});
    EXPECT_EQ(findChildNamed<QLabel>(*screen, "byline")->text(), QStringLiteral("Quorvel · made by Tamblin"));
    EXPECT_EQ(findChildNamed<QPushButton>(*screen, "checkForUpdates")->text(), QStringLiteral("Check for updates"));
}

class StartScreenshot : public StartScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        screen.reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }
};

TEST_P(StartScreenshot, MatchesItsReference)
{
    const bool dark = GetParam();
    (dark ? AppTheme::dark() : AppTheme::light()).apply(*qApp);
    open();
    EXPECT_TRUE(matchesScreenshot(renderAt(*screen, QSize(560, 720)),
                                  dark ? QStringLiteral("start_dark") : QStringLiteral("start_light")));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, StartScreenshot, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& theme) { return theme.param ? "dark" : "light"; });

} // namespace
