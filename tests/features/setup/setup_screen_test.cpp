#include "features/agent/agent_view.h"
#include "features/setup/duration_dial.h"
#include "features/setup/setup_screen.h"
#include "features/setup/step_dots.h"
#include "features/widgets/toggle_switch.h"

#include "data/settings.h"
#include "services/monitor/window_tracker.h"
#include "support/find_child.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the screen handed to the session.
struct Begun {
    std::optional<QString> blockId;
    int minutes = 0;
    QStringList objectives;
    QString what;
    QString why;
};

class SetupScreenTest : public ::testing::Test {
protected:
    SetupScreen& open(const QString& unwatchedWindows = {})
    {
        SetupOutside outside{
            .begin = [this](const std::optional<QString>& blockId, int minutes, const QStringList& objectives,
                            const QString& what, const QString& why) {
                begun.push_back({blockId, minutes, objectives, what, why});
            },
            .addonGuide = QUrl(QStringLiteral("https://quorvel.test/#add-on")),
            .addon = {.findFolder = [] { return std::optional<QString>(); }, .open = [](const QUrl&) {}},
            .unwatchedWindows = unwatchedWindows};
        screen = std::make_unique<SetupScreen>(world.context, std::move(outside));
        screen->resize(560, 720);
        screen->show();
        return *screen;
    }

    QString textOf(const char* name) const { return findChildNamed<QLabel>(*screen, name)->text(); }
    QPushButton* next() const { return findChildNamed<QPushButton>(*screen, "nextButton"); }
    void type(const char* field, const QString& text)
    {
        QTest::keyClicks(findChildNamed<QLineEdit>(*screen, field), text);
    }
    void click(const char* button) { QTest::mouseClick(findChildNamed<QPushButton>(*screen, button), Qt::LeftButton); }

    ScreenWorld world;
    std::unique_ptr<SetupScreen> screen;
    std::vector<Begun> begun;
};

TEST_F(SetupScreenTest, AFreshProfileShowsTheDefaultsAndAllFourCameraOptionsOn)
{
    open();
    EXPECT_EQ(textOf("minutesLabel"), QStringLiteral("50 min"));
    EXPECT_EQ(findChildNamed<DurationDial>(*screen, "durationDial")->dialValue(), 50);
    EXPECT_TRUE(findChildNamed<QPushButton>(*screen, "chip50")->isChecked());
    EXPECT_FALSE(findChildNamed<QPushButton>(*screen, "chip25")->isChecked());
    EXPECT_TRUE(findChildNamed<QLineEdit>(*screen, "whyField")->text().isEmpty());
    EXPECT_TRUE(findChildNamed<QLineEdit>(*screen, "whatField")->text().isEmpty());
    EXPECT_EQ(textOf("stepLabel"), QStringLiteral("1 of 2 · What you're studying"));
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "setupAgent")->headline(),
              QStringLiteral("Right. What are we on?"));
    EXPECT_TRUE(findChildNamed(*screen, "extras")->isHidden());
    for (const char* name : {"soundsSwitch", "cameraSwitch"})
        EXPECT_TRUE(findChildNamed<ToggleSwitch>(*screen, name)->isChecked()) << name;
    for (const char* name : {"phoneDetectionBox", "absenceDetectionBox"})
        EXPECT_TRUE(findChildNamed<QCheckBox>(*screen, name)->isChecked()) << name;

    click("nextButton");  // disabled: nothing happens
    type("whatField", QStringLiteral("graphs"));
    click("nextButton");
    EXPECT_EQ(findChildNamed<QLabel>(*screen, "anchorValue")->text(), QStringLiteral("3 h"));
}

TEST_F(SetupScreenTest, WhereSomeWindowsCannotBeWatchedTheScreenSaysSoOnBothSteps)
{
    open(unwatchedWindowsTextFor(QStringLiteral("GNOME")));
    QLabel* note = findChildNamed<QLabel>(*screen, "unwatchedWindowsText");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), unwatchedWindowsTextFor(QStringLiteral("GNOME")));
    EXPECT_TRUE(note->isVisible());
    type("whatField", QStringLiteral("graphs"));
    click("nextButton");
    EXPECT_TRUE(note->isVisible());

    screen.reset();
    open();
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("unwatchedWindows")), nullptr);
}

TEST_F(SetupScreenTest, LastLengthAndReasonComeBackFromTheSettings)
{
    world.services.settings().setLastMinutes(90);
    world.services.settings().setLastWhy(QStringLiteral("placements in 4 months"));
    open();
    EXPECT_EQ(textOf("minutesLabel"), QStringLiteral("90 min"));
    EXPECT_TRUE(findChildNamed<QPushButton>(*screen, "chip90")->isChecked());
    EXPECT_EQ(findChildNamed<QLineEdit>(*screen, "whyField")->text(), QStringLiteral("placements in 4 months"));
    // A long length gets its own reaction.
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "setupAgent")->mood(), AgentMood::impressed);
}

TEST_F(SetupScreenTest, EachCameraCardRowWritesItsSettingAtOnceAndTheChecksFollowTheWebcam)
{
    open();
    click("extrasButton");
    ASSERT_FALSE(findChildNamed(*screen, "extras")->isHidden());
    QApplication::processEvents();  // lays the opened rows out, so they can be clicked
    Settings& settings = world.services.settings();
    struct Row {
        const char* name;
        const char* key;
    };
    for (const Row& row : {Row{"soundsSwitch", "sound_enabled"}, Row{"phoneDetectionBox", "phone_detection"},
                           Row{"absenceDetectionBox", "absence_detection"}, Row{"cameraSwitch", "camera_enabled"}}) {
        auto* control = findChildNamed<QAbstractButton>(*screen, row.name);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
        EXPECT_EQ(world.store.getSetting(QLatin1String(row.key)), QStringLiteral("0")) << row.name;
        EXPECT_FALSE(settings.readBool(QLatin1String(row.key))) << row.name;
    }
    // The webcam is now off: its two detections are out of sight.
    EXPECT_FALSE(findChildNamed(*screen, "phoneDetectionBox")->isVisible());
    EXPECT_FALSE(findChildNamed(*screen, "absenceDetectionBox")->isVisible());
    findChildNamed<ToggleSwitch>(*screen, "cameraSwitch")->click();
    EXPECT_EQ(world.store.getSetting(QStringLiteral("camera_enabled")), QStringLiteral("1"));
    EXPECT_TRUE(findChildNamed(*screen, "phoneDetectionBox")->isVisible());
    EXPECT_TRUE(findChildNamed(*screen, "absenceDetectionBox")->isVisible());
}

TEST_F(SetupScreenTest, TheExtrasOpenAndCloseAndStartClosedWheneverTheFirstStepShows)
{
    open();
    click("extrasButton");
    EXPECT_TRUE(findChildNamed(*screen, "extras")->isVisible());
    click("extrasButton");
    EXPECT_FALSE(findChildNamed(*screen, "extras")->isVisible());
    click("extrasButton");
    type("whatField", QStringLiteral("graphs"));
    click("nextButton");
    click("backButton");
    EXPECT_EQ(screen->step(), SetupScreen::Step::what);
    EXPECT_FALSE(findChildNamed(*screen, "extras")->isVisible());
}

TEST_F(SetupScreenTest, OnlySpacesHoldEverythingBackThenTheTypedTextsGoToTheSessionAsTyped)
{
    open();
    StepDots* dots = findChildNamed<StepDots>(*screen, "stepDots");
    type("whatField", QStringLiteral("   "));
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_TRUE(findChildNamed(*screen, "readyHint")->isVisible());
    EXPECT_EQ(textOf("readyHint"), QStringLiteral("Say what you want to study first."));
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(1).center().toPoint());
    QTest::keyClick(findChildNamed<QLineEdit>(*screen, "whyField"), Qt::Key_Return);
    EXPECT_EQ(screen->step(), SetupScreen::Step::what);

    type("whatField", QStringLiteral("Kestova graphs "));
    EXPECT_TRUE(next()->isEnabled());
    EXPECT_FALSE(findChildNamed(*screen, "readyHint")->isVisible());
    type("finishField", QStringLiteral(" problems 1-5 solved"));
    type("whyField", QStringLiteral("placements  "));
    click("chip25");
    EXPECT_EQ(textOf("minutesLabel"), QStringLiteral("25 min"));
    EXPECT_EQ(findChildNamed<DurationDial>(*screen, "durationDial")->dialValue(), 25);
    EXPECT_EQ(next()->text(), QStringLiteral("Next  →"));
    click("nextButton");
    EXPECT_EQ(screen->step(), SetupScreen::Step::anchor);
    EXPECT_EQ(textOf("stepLabel"), QStringLiteral("2 of 2 · Today's minimum"));
    EXPECT_FALSE(findChildNamed(*screen, "readyHint")->isVisible());
    EXPECT_EQ(next()->text(), QStringLiteral("Open what you need  →"));
    EXPECT_TRUE(begun.empty());
    click("nextButton");

    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].blockId, std::nullopt);
    EXPECT_EQ(begun[0].minutes, 25);
    EXPECT_EQ(begun[0].objectives, QStringList{QStringLiteral(" problems 1-5 solved")});
    EXPECT_EQ(begun[0].what, QStringLiteral("   Kestova graphs "));
    EXPECT_EQ(begun[0].why, QStringLiteral("placements  "));
}

TEST_F(SetupScreenTest, AnEmptyFinishLineStillPassesAOneItemListAndTheDotsAndKeyboardMoveWhenReady)
{
    open();
    type("whatField", QStringLiteral("DBMS unit 3"));
    QTest::keyClick(findChildNamed<QLineEdit>(*screen, "whyField"), Qt::Key_Return);
    EXPECT_EQ(screen->step(), SetupScreen::Step::anchor);
    StepDots* dots = findChildNamed<StepDots>(*screen, "stepDots");
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(0).center().toPoint());
    EXPECT_EQ(screen->step(), SetupScreen::Step::what);
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(1).center().toPoint());
    EXPECT_EQ(screen->step(), SetupScreen::Step::anchor);
    click("nextButton");
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].objectives, QStringList{QString()});
    EXPECT_EQ(begun[0].minutes, 50);
}

TEST_F(SetupScreenTest, BackGoesToTheStartScreenOrToTheDaySchedule)
{
    world.values.setStartMode(StartMode::oneTask);
    open();
    type("whatField", QStringLiteral("graphs"));
    click("nextButton");
    click("backButton");
    EXPECT_EQ(screen->step(), SetupScreen::Step::what);
    EXPECT_EQ(world.values.startMode(), StartMode::oneTask);
    click("backButton");
    EXPECT_EQ(world.values.startMode(), std::nullopt);
}

TEST_F(SetupScreenTest, APickedBlockIsTakenOnceAndItsProviderClearedAfterTheFirstFrame)
{
    world.values.setStartMode(StartMode::oneTask);
    world.values.setPickedBlock(PlanBlock{.id = QStringLiteral("b7"), .title = QStringLiteral("Graph theory"),
                                          .minutes = 200, .start = std::nullopt});
    open();
    EXPECT_EQ(findChildNamed<QLineEdit>(*screen, "whatField")->text(), QStringLiteral("Graph theory"));
    EXPECT_EQ(textOf("minutesLabel"), QStringLiteral("200 min"));
    auto* dial = findChildNamed<DurationDial>(*screen, "durationDial");
    EXPECT_EQ(dial->dialValue(), 200);
    // The figure stands at the right end of the track.
    EXPECT_EQ(dial->figure()->x(), dial->width() - DurationDial::figureSize);
    for (const char* chip : {"chip25", "chip50", "chip90", "chip120"})
        EXPECT_FALSE(findChildNamed<QPushButton>(*screen, chip)->isChecked());
    EXPECT_EQ(screen->step(), SetupScreen::Step::what);
    EXPECT_TRUE(next()->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(world.values.pickedBlock(), std::nullopt);

    click("nextButton");
    click("nextButton");
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].blockId, QStringLiteral("b7"));
    EXPECT_EQ(begun[0].minutes, 200);

    // Back on the first step returns to the day schedule.
    click("backButton");
    click("backButton");
    EXPECT_EQ(world.values.startMode(), StartMode::daySchedule);
}

TEST_F(SetupScreenTest, PastedAndOverlongTextsStayOneLineAndWhatIsStoredIsWhatIsShown)
{
    open();
    const QString longSubject = QString(5000, QLatin1Char('x'));
    auto* what = findChildNamed<QLineEdit>(*screen, "whatField");
    QApplication::clipboard()->setText(longSubject + QStringLiteral("\nsecond line\r\nthird"));
    what->setFocus();
    QTest::keyClick(what, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(what->text().contains(QLatin1Char('\n')));
    EXPECT_TRUE(what->text().startsWith(longSubject + QStringLiteral(" second line")));

    auto* finish = findChildNamed<QLineEdit>(*screen, "finishField");
    QApplication::clipboard()->setText(QString(130, QLatin1Char('f')));
    finish->setFocus();
    QTest::keyClick(finish, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(finish->text(), QString(120, QLatin1Char('f')));

    // Nothing stretches the screen sideways.
    QApplication::processEvents();
    EXPECT_LE(findChildNamed(*screen, "setupBody")->width(), screen->width());

    click("nextButton");
    click("nextButton");
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].what, what->text());
    EXPECT_EQ(begun[0].objectives, QStringList{finish->text()});
}

} // namespace
