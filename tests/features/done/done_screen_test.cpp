#include "done_world.h"

#include "features/agent/agent_view.h"
#include "features/done/certificate_card.h"
#include "services/nubbo/agent_mood.h"

#include "support/event_loop.h"
#include "support/screenshot_compare.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the desktop's file manager: remembers the folders it was asked to open.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

// The check-in dialog when one is open; the dialogs of a build without them answer at once.
QDialog* openCheckIn()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Lets the screen's first frame pass. When a real check-in dialog is open,
// it is answered with what it shows, as a user pressing "Save" would.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (QDialog* dialog = openCheckIn()) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Save"))
                button->click();
    }
    QCoreApplication::processEvents();
}

QString stateOf(const QWidget& screen, int item)
{
    const auto* label = screen.findChild<QLabel*>(QStringLiteral("objectiveState%1").arg(item));
    return label ? label->text() : QStringLiteral("(no row %1)").arg(item);
}

} // namespace

using DoneScreenTest = DoneWorld;

TEST_F(DoneScreenTest, SumsUpAFinishedSessionWithoutAFinishLine)
{
    runSession({.minutes = 30});
    QSignalSpy changes(&session(), &FocusSession::changed);
    auto screen = showScreen();
    settle();

    EXPECT_EQ(valueOf(*screen, QStringLiteral("onLine")), QStringLiteral("Linear algebra"));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("focusedLine")), QStringLiteral("30 of 30 min"));
    EXPECT_FALSE(shows(*screen, QStringLiteral("clockLine")));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("unlocksLine")), QStringLiteral("0"));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("phoneLine")), QStringLiteral("0×"));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("awayLine")), QStringLiteral("0 min"));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("todayLine")), QStringLiteral("30 min of 30 min"));

    // No items: no heading and nothing asked, so the session was not touched.
    EXPECT_FALSE(shows(*screen, QStringLiteral("finishLine")));
    EXPECT_FALSE(shows(*screen, QStringLiteral("finishLineHeading")));
    EXPECT_FALSE(session().resultsRecorded());
    EXPECT_EQ(changes.count(), 0);

    const auto* agent = find<AgentSpeaking>(*screen, QStringLiteral("doneAgent"));
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->mood(), AgentMood::proud);
    EXPECT_EQ(agent->headline(), QStringLiteral("Clean run."));
    EXPECT_EQ(agent->figure()->figureSize(), 160);
}

// Records found edited at this start are said where the session's own are read.
TEST_F(DoneScreenTest, SaysTheRecordsWereEditedOutsideQuorvelWhenThisStartFoundThat)
{
    runSession({.minutes = 30});
    EXPECT_FALSE(shows(*showScreen(), QStringLiteral("editedRecords")));

    const QString notice = QStringLiteral(
        "Your records were edited outside Quorvel, from excuses.txt at “[2027-03-04 10:00]  quit after 5 of 50 min”.");
    journal.setEditedNotice(notice);
    auto screen = showScreen();
    settle();
    ASSERT_TRUE(shows(*screen, QStringLiteral("editedRecords")));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("editedRecords"))->accessibleName(), notice);
}

TEST_F(DoneScreenTest, AHalvedSessionWithThreePhoneSightingsSaysSo)
{
    runSession({.minutes = 40, .phoneEvents = 3, .halve = true});
    auto screen = showScreen();
    settle();

    EXPECT_TRUE(shows(*screen, QStringLiteral("clockLine")));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("clockLine")), QStringLiteral("cut in half partway through"));
    EXPECT_EQ(valueOf(*screen, QStringLiteral("phoneLine")), QStringLiteral("3×"));
    // The first minute and half of the 39 left: the length the clock ran, not the 40 planned.
    EXPECT_EQ(valueOf(*screen, QStringLiteral("focusedLine")), QStringLiteral("20 of 20 min"));
    // Nubbo weighs it against the planned length: it stopped early.
    EXPECT_EQ(find<AgentSpeaking>(*screen, QStringLiteral("doneAgent"))->headline(),
              QStringLiteral("You stopped early."));
}

TEST_F(DoneScreenTest, TheCheckInIsAskedOnceAfterTheFirstFrameAndTheRowsFollowTheAnswers)
{
    runSession({.objectives = {QStringLiteral("Chapter 3"), QStringLiteral("Ten exercises")}});
    auto screen = showScreen();
    // Before the first frame nothing has been asked yet.
    EXPECT_TRUE(shows(*screen, QStringLiteral("finishLineHeading")));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("objectiveText1"))->text(), QStringLiteral("Ten exercises"));
    EXPECT_EQ(stateOf(*screen, 0), QStringLiteral("Waiting for your check-in"));
    EXPECT_FALSE(session().resultsRecorded());

    settle();
    EXPECT_TRUE(session().resultsRecorded());
    EXPECT_EQ(stateOf(*screen, 0), QStringLiteral("Not yet"));
    EXPECT_EQ(stateOf(*screen, 1), QStringLiteral("Not yet"));

    // Answers given later (say, again from elsewhere) show at once.
    session().recordObjectiveResults({true, false});
    EXPECT_EQ(stateOf(*screen, 0), QStringLiteral("Got there"));
    EXPECT_EQ(stateOf(*screen, 1), QStringLiteral("Not yet"));

    // Showing it again does not ask again.
    QSignalSpy changes(&session(), &FocusSession::changed);
    screen->hide();
    screen->show();
    settle();
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DoneScreenTest, ASessionThatQuitWithItsAnswersIsNotAskedAgain)
{
    FocusSession& engine = session();
    engine.begin(std::nullopt, 50, {QStringLiteral("Chapter 3"), QStringLiteral("Ten exercises")},
                 QStringLiteral("Linear algebra"), QStringLiteral("the exam"));
    engine.lockIn();
    clock.advanceSecs(4);
    engine.tick();
    engine.recordObjectiveResults({false, true});
    engine.stop(false, QStringLiteral("the fire alarm went off and the building was cleared"));
    ASSERT_EQ(engine.phase(), FocusPhase::done);

    QSignalSpy changes(&engine, &FocusSession::changed);
    auto screen = showScreen();
    settle();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(stateOf(*screen, 0), QStringLiteral("Not yet"));
    EXPECT_EQ(stateOf(*screen, 1), QStringLiteral("Got there"));
}

TEST_F(DoneScreenTest, AScreenGoneBeforeItsFirstFrameAsksNothing)
{
    runSession({.objectives = {QStringLiteral("Chapter 3")}});
    showScreen().reset();
    settle();
    EXPECT_FALSE(session().resultsRecorded());
}

TEST_F(DoneScreenTest, AnAnswerAfterTheScreenWentAwayIsDropped)
{
    runSession({.objectives = {QStringLiteral("Chapter 3")}});
    for (const bool destroyed : {true, false}) {
        auto screen = showScreen();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QPointer<QDialog> dialog = openCheckIn();
        if (!dialog)
            GTEST_SKIP() << "the check-in answers at once in this build";
        if (destroyed) {
            screen.reset();
            QCoreApplication::processEvents();
            EXPECT_FALSE(dialog && dialog->isVisible()) << "the dialog goes with its screen";
        } else {
            screen->hide();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Save"))
                    button->click();
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(session().resultsRecorded()) << (destroyed ? "destroyed" : "hidden");
    }
}

TEST_F(DoneScreenTest, ASessionAfterTheDayWasSignedShowsTheDayFullAndNoCard)
{
    runSession({.minutes = 30});
    ASSERT_TRUE(session().certificate());
    session().reset();
    clock.advanceSecs(60);
    runSession({.minutes = 10, .what = QStringLiteral("Reading")});
    ASSERT_FALSE(session().certificate());

    auto screen = showScreen();
    settle();
    EXPECT_EQ(valueOf(*screen, QStringLiteral("todayLine")), QStringLiteral("40 min of 30 min"));
    const auto* bar = find<QProgressBar>(*screen, QStringLiteral("todayBar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->height(), 5);
    EXPECT_FALSE(shows(*screen, QStringLiteral("certificateSection")));
    EXPECT_FALSE(find<CertificateCard>(*screen, QStringLiteral("certificateCard")));
    EXPECT_FALSE(find<QPushButton>(*screen, QStringLiteral("savePngButton")));
}

TEST_F(DoneScreenTest, ARealRunMeetsTheAnchorAndSavesTheCardAsAPicture)
{
    runSession({.minutes = 30});
    FolderOpener opener;
    auto screen = showScreen();
    settle();

    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("anchorMetTitle"))->text(),
              QStringLiteral("Anchor met. Nubbo signed it."));
    const auto* card = find<CertificateCard>(*screen, QStringLiteral("certificateCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->size(), QSize(360, 360));
    EXPECT_EQ(card->certificate().minutes, 30);
    EXPECT_EQ(card->certificate().sessions, 1);

    auto* save = find<QPushButton>(*screen, QStringLiteral("savePngButton"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(), QStringLiteral("Save it as a PNG"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(save->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(screen->saving());

    const QString expected = QDir::toNativeSeparators(folder.file(QStringLiteral("certificates/2027-03-05.png")));
    ASSERT_TRUE(waitUntil([&] { return !screen->saving(); }));
    EXPECT_EQ(save->text(), QStringLiteral("Save it as a PNG"));
    EXPECT_TRUE(save->isEnabled());
    const auto* notice = find<QLabel>(*screen, QStringLiteral("shortNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Saved to ") + expected);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder.file(QStringLiteral("certificates")))});

    const QImage saved(expected, "PNG");
    ASSERT_EQ(saved.size(), QSize(360, 360));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32), card->toImage().convertToFormat(QImage::Format_ARGB32));
    // The text certificate was signed at the end of the session, beside it.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("certificates.txt"))));

    // A second press writes the same file again.
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->saving(); }));
    EXPECT_EQ(QDir(folder.file(QStringLiteral("certificates"))).entryList(QDir::Files),
              QStringList{QStringLiteral("2027-03-05.png")});
    EXPECT_EQ(opener.opened.size(), 2);
}

TEST_F(DoneScreenTest, APictureThatCannotBeWrittenSaysWhereTheTextOneIs)
{
    runSession({.minutes = 30});
    QFile inTheWay(folder.file(QStringLiteral("certificates")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    FolderOpener opener;
    auto screen = showScreen();
    settle();

    QTest::mouseClick(find<QPushButton>(*screen, QStringLiteral("savePngButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->saving(); }));
    EXPECT_EQ(find<QLabel>(*screen, QStringLiteral("shortNotice"))->text(),
              QStringLiteral("Couldn't write the PNG — the text one is in certificates.txt."));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(DoneScreenTest, NewSessionRefreshesNubboAndReturnsToSetup)
{
    values.setStartMode(StartMode::oneTask);
    AgentMemory& memory = services.agentMemory();
    runSession({.minutes = 30});
    ASSERT_EQ(memory.sessionsFinished(), 0);
    auto screen = showScreen();
    settle();

    QTest::mouseClick(find<QPushButton>(*screen, QStringLiteral("newSessionButton")), Qt::LeftButton);
    EXPECT_EQ(session().phase(), FocusPhase::setup);
    EXPECT_EQ(memory.sessionsFinished(), 1);
    EXPECT_EQ(memory.lastContext(), QStringLiteral("Linear algebra"));
    EXPECT_EQ(memory.longestFinished(), 30);
    EXPECT_EQ(values.startMode(), StartMode::oneTask);
}

TEST_F(DoneScreenTest, LongAndRightToLeftSubjectsWrapInsideTheScreen)
{
    struct Case {
        QString subject;
        int atLeastLines;
    };
    const Case cases[] = {{QString(10000, QLatin1Char('x')), 10}, {QStringLiteral("الجبر الخطي للمبتدئين"), 1}};
    for (const Case& c : cases) {
        runSession({.minutes = 5, .what = c.subject});
        auto screen = showScreen();
        settle();
        const auto* value = find<QWidget>(*screen, QStringLiteral("onLineValue"));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->accessibleName(), c.subject);
        const auto* content = find<QWidget>(*screen, QStringLiteral("doneContent"));
        EXPECT_LE(content->width(), screen->width());
        EXPECT_LE(value->mapTo(content, QPoint(value->width(), 0)).x(), content->width());
        EXPECT_GE(value->height(), value->fontMetrics().height() * c.atLeastLines);
        // The label keeps its room beside the value.
        const auto* label = find<QLabel>(*screen, QStringLiteral("onLineLabel"));
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("On")));
        session().reset();
    }
}

TEST_F(DoneScreenTest, LooksAsDrawnInBothThemes)
{
    runSession({.minutes = 40, .objectives = {QStringLiteral("Chapter 3"), QStringLiteral("Ten exercises")},
                .phoneEvents = 1});
    session().recordObjectiveResults({true, false});
    for (const auto& [theme, name] : {std::pair{AppTheme::light(), "done_screen_light"},
                                      std::pair{AppTheme::dark(), "done_screen_dark"}}) {
        theme.apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        auto screen = showScreen();
        settle();
        // The whole column, as a person scrolls through it.
        auto* content = find<QWidget>(*screen, QStringLiteral("doneContent"));
        QImage image(content->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.colors().pageBackground);
        content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(matchesScreenshot(image, QString::fromLatin1(name))) << name;
    }
}

#include "done_screen_test.moc"

namespace {

TEST_F(DoneScreenTest, WithoutAWebcamThatWatchedThereAreNoZeroCountsButALineThatSaysWhy)
{
    const struct {
        const char* name;
        bool cameraOn;
        int phoneEvents;
        bool counts;
        bool why;
    } cases[] = {
        {"webcam switched off", false, 0, false, false},
        // A test run starts no camera, as a computer without one does not.
        {"webcam on but never watched", true, 0, false, true},
        {"sightings were counted", true, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setCameraEnabled(c.cameraOn);
        runSession({.minutes = 20, .phoneEvents = c.phoneEvents});
        auto screen = showScreen();
        settle();
        EXPECT_EQ(shows(*screen, QStringLiteral("phoneLine")), c.counts);
        EXPECT_EQ(shows(*screen, QStringLiteral("awayLine")), c.counts);
        EXPECT_EQ(shows(*screen, QStringLiteral("webcamLine")), c.why);
        if (c.why) {
            EXPECT_EQ(valueOf(*screen, QStringLiteral("webcamLine")), QStringLiteral("Did not watch: Offline"));
            // For people to look at.
            screen->grab().save(QStringLiteral(QUORVEL_BINARY_DIR "/done_without_webcam_light.png"));
        }
        screen.reset();
        session().reset();
    }
}

} // namespace
