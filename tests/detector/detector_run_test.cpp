// The built detector with recorded frames in front of it: what it says, and
// when it ends.
#include "detector_fixture.h"

#include "support/event_loop.h"
#include "support/process_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList readyOnly{QStringLiteral("READY")};

// Also catches lines that are not JSON: objects() turns them into empty objects, which have no
// "event" string.
void expectEveryLineAnEventObject(const DetectorRun& run, const std::string& what)
{
    for (const QJsonObject& object : run.objects())
        EXPECT_TRUE(object.value(QLatin1String("event")).isString()) << what << ": " << run.lines().join('\n').toStdString();
}

}  // namespace

// Checks the whole output against the timing rules in real time. A face is watched for seven
// seconds, well past the four-second grace, so that a wrong NO_BODY would have time to appear. The
// seven empty seconds of the second case leave room for NO_BODY before the face returns, and the
// four dark ones exceed the second that LOW_LIGHT needs. Mid-grey and noise are light enough but
// show no face, so they end in NO_BODY.
TEST(DetectorRun, EventsFollowWhatTheCameraSees)
{
    struct Case {
        const char* name;
        Scene scene;
        int watchSeconds;  // from READY on
        QStringList expected;
    };
    const QStringList noBody{QStringLiteral("READY"), QStringLiteral("NO_BODY")};
    const std::vector<Case> cases = {
        {"a face", {{frames::face(), 1}}, 7, readyOnly},
        {"nobody for longer than the grace, then a face",
         {{frames::emptyScene(), 7}, {frames::face(), 1}},
         10,
         {QStringLiteral("READY"), QStringLiteral("NO_BODY"), QStringLiteral("BODY_BACK")}},
        {"dark, then light with a face",
         {{frames::black(), 4}, {frames::face(), 1}},
         10,
         {QStringLiteral("READY"), QStringLiteral("LOW_LIGHT"), QStringLiteral("LIGHT_OK")}},
        {"mid-grey", {{frames::midGrey(), 1}}, 6, noBody},
        {"noise", {{frames::noise(), 1}}, 6, noBody},
    };

    // All run side by side: each takes seconds of real time.
    TempFolder folder;
    // Declared after the folder, so the detectors are gone before their slides are deleted.
    std::vector<std::unique_ptr<DetectorRun>> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString slides = writeSlides(folder.file(QString::number(i)), cases[i].scene);
        runs.push_back(std::make_unique<DetectorRun>(DetectorRun::Options{slides}));
    }
    // Each is watched until it has said all it should and its time is up,
    // so a slow start on a busy machine shifts, not cuts, what it sees.
    QElapsedTimer clock;
    clock.start();
    // -1 marks a run that has not yet written a line.
    std::vector<qint64> readyAt(cases.size(), -1);
    waitUntil(
        [&] {
            bool done = true;
            for (std::size_t i = 0; i < cases.size(); ++i) {
                // The condition also does the timekeeping: it notes when each run's first line was
                // seen. The loop never stops early, so a slow run does not delay the note for
                // those after it. A face run first heard at 3000 ms is watched until 3000 + 7 ×
                // 1000 = 10000 ms.
                if (readyAt[i] < 0 && !runs[i]->lines().isEmpty())
                    readyAt[i] = clock.elapsed();
                done = done && readyAt[i] >= 0 && runs[i]->lines().size() >= cases[i].expected.size() &&
                       clock.elapsed() >= readyAt[i] + cases[i].watchSeconds * 1000;
            }
            // The result of the wait is not checked. If the 60 seconds run out, the comparisons
            // below name the case that fell short.
            return done;
        },
        60000);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        DetectorRun& run = *runs[i];
        // Compares the complete list, so an extra event fails as much as a missing one. It is read
        // before the input closes.
        EXPECT_EQ(run.events(), cases[i].expected) << cases[i].name << "\nstderr:\n" << run.errorOutput().toStdString();
        expectEveryLineAnEventObject(run, cases[i].name);
        ASSERT_TRUE(run.closeInputAndWait()) << cases[i].name;
        EXPECT_FALSE(run.crashed()) << cases[i].name;
        EXPECT_EQ(run.exitCode(), 0) << cases[i].name;
    }
}

TEST(DetectorRun, PeopleInAVideoGiveReadyAndNoError)
{
    DetectorRun run(openCvSample(QStringLiteral("vtest.avi")));
    ASSERT_TRUE(run.waitForEvents(1, 10000)) << run.errorOutput().toStdString();
    // Leaves two seconds for an ERROR to follow READY. Other events may come too, since only the
    // first event and the absence of ERROR are checked.
    waitUntil([] { return false; }, 2000);
    EXPECT_EQ(run.events().value(0), QStringLiteral("READY"));
    EXPECT_FALSE(run.events().contains(QStringLiteral("ERROR")));
    expectEveryLineAnEventObject(run, "vtest.avi");
    EXPECT_TRUE(run.closeInputAndWait());
}

TEST(DetectorRun, FailuresGiveOneErrorLineAndANonZeroExit)
{
    TempFolder folder;
    // This empty folder serves two cases: as a source of frames without pictures, and as a cascade
    // folder without cascades.
    QDir().mkpath(folder.file(QStringLiteral("no_cascades")));
    const QString face = writeSlides(folder.file(QStringLiteral("face")), {{frames::face(), 1}});
    // The frames are good here, so the missing cascades are the only thing that can fail.
    DetectorRun::Options withoutCascades(face);
    withoutCascades.extraEnvironment = {QStringLiteral("QUORVEL_DETECTOR_CASCADES=") + folder.file(QStringLiteral("no_cascades"))};
    struct Case {
        const char* name;
        DetectorRun::Options options;
        QString message;
    };
    const std::vector<Case> cases = {
        {"a missing source",
         {folder.file(QStringLiteral("nothing_here"))},
         QStringLiteral("No test frames at ") + folder.file(QStringLiteral("nothing_here"))},
        {"an empty folder", {folder.file(QStringLiteral("no_cascades"))},
         QStringLiteral("No pictures in ") + folder.file(QStringLiteral("no_cascades"))},
        {"no cascades", withoutCascades, 
         QStringLiteral("Face detection data missing: ") + folder.file(QStringLiteral("no_cascades")) +
             QStringLiteral("/lbpcascades/lbpcascade_frontalface.xml (install opencv-data)")},
    };
    for (const Case& c : cases) {
        DetectorRun run(c.options);
        // The input is left open, so the detector has to end by itself after the error.
        ASSERT_TRUE(run.waitForExit(10000)) << c.name;
        // An exact match: READY must not come before the failure, nor a second ERROR after it.
        EXPECT_EQ(run.events(), QStringList{QStringLiteral("ERROR")}) << c.name;
        EXPECT_EQ(run.objects().value(0).value(QLatin1String("msg")).toString(), c.message) << c.name;
        EXPECT_FALSE(run.crashed()) << c.name;
        EXPECT_NE(run.exitCode(), 0) << c.name;
    }
}

TEST(DetectorRun, TestFramesAreIgnoredOutsideATestRun)
{
    // Device nodes are neither files nor folders to QDir, which lists them only under the System
    // filter.
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has a camera, which the detector would open";
    TempFolder folder;
    const QString face = writeSlides(folder.file(QStringLiteral("face")), {{frames::face(), 1}});
    // Both passes use the same slides and differ only in the marker. Without it the detector turns
    // to the real camera, finds none and ends unasked; with it the slides are read and the run
    // lasts until its input closes.
    for (const bool marker : {false, true}) {
        DetectorRun::Options options{face};
        options.testRun = marker;
        DetectorRun run(options);
        if (marker) {
            ASSERT_TRUE(run.waitForEvents(1, 10000));
            EXPECT_EQ(run.events(), readyOnly);
            EXPECT_TRUE(run.closeInputAndWait());
        } else {
            ASSERT_TRUE(run.waitForExit(10000));
            // Compares the raw line, so the order of the keys and the absence of spaces are
            // checked as well.
            EXPECT_EQ(run.lines(), QStringList{QStringLiteral(R"({"event":"ERROR","msg":"No camera found"})")});
        }
    }
}

TEST(DetectorRun, WithoutAPhoneModelSaysOnceThatPhoneDetectionIsOff)
{
    TempFolder folder;
    DetectorRun run(writeSlides(folder.file(QStringLiteral("face")), {{frames::face(), 1}}));
    ASSERT_TRUE(run.waitForEvents(1, 10000));
    // Time for a repeated message to show up, since the count below must be exactly one.
    waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(run.closeInputAndWait());
    EXPECT_EQ(run.errorOutput().count(QStringLiteral("phone detection off")), 1) << run.errorOutput().toStdString();
    // The notice about the phone model goes to the error output only; the event stream stays as it
    // would be otherwise.
    EXPECT_EQ(run.events(), readyOnly);
}

TEST(DetectorRun, EndsWhenItsParentDies)
{
    // A shell in between stands for the program: killing it must end the
    // detector though its input stays open (this test still holds the pipe).
    TempFolder folder;
    const QString face = writeSlides(folder.file(QStringLiteral("face")), {{frames::face(), 1}});
    QProcess parent;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QUORVEL_DETECTOR_FRAMES"), face);
    parent.setProcessEnvironment(environment);
    // A shell without job control gives a background command /dev/null as its input, so the real
    // input is saved as descriptor 3 and handed over explicitly. $0 is the detector's path, passed
    // after the script. Its output is discarded, which leaves the echoed pid as the only line to
    // read, and wait keeps the shell alive as the parent until it is killed.
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<&0; \"$0\" <&3 >/dev/null 2>&1 & echo $!; wait"), builtDetector()});
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return parent.canReadLine(); }));
    const qint64 detector = parent.readLine().trimmed().toLongLong();
    // A line that is no number converts to 0, which must not be taken for a pid.
    ASSERT_GT(detector, 0);
    // The detector gets a second to settle, so that the check below would notice one that ended on
    // its own at startup.
    waitUntil([] { return false; }, 1000);
    ASSERT_FALSE(processEnded(detector)) << "the detector should be running";
    // Kills only the shell, with a signal it cannot catch, so it has no chance to stop the
    // detector itself.
    parent.kill();
    parent.waitForFinished();
    // The detector is not a child of this test, so its end is looked up by pid instead of through
    // QProcess.
    EXPECT_TRUE(waitUntil([&] { return processEnded(detector); }, 5000));
}

TEST(DetectorRun, EndsPromptlyWhenItsInputCloses)
{
    TempFolder folder;
    // Thirty seconds of video, so an end within two seconds cannot come from the frames running
    // out.
    DetectorRun run(writeVideo(folder.file(QStringLiteral("scene.avi")), {{frames::face(), 30}}));
    ASSERT_TRUE(run.waitForEvents(1, 10000));
    EXPECT_TRUE(run.closeInputAndWait(2000));
    EXPECT_EQ(run.exitCode(), 0);
}
