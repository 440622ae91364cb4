// Frames no camera gives: the detector neither crashes nor says more than one ERROR.
#include "detector_fixture.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Copies at most the given number of bytes: 0 leaves an empty file, and a shorter source is copied
// whole. Both files are closed on return, so the data is on disk before a detector opens it.
QString truncatedCopy(const QString& source, const QString& target, qint64 bytes)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << source.toStdString();
    QFile out(target);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.read(bytes));
    return target;
}

// Pictures are encoded in the format their file extension names, while the entries in files are
// written byte for byte, which allows a .png that holds no picture. The low PNG compression saves
// time on the 10000 × 10000 frame.
QString folderWith(const QString& folder, const QList<std::pair<QString, cv::Mat>>& pictures,
                   const QList<std::pair<QString, QByteArray>>& files = {})
{
    QDir().mkpath(folder);
    for (const auto& [name, picture] : pictures)
        EXPECT_TRUE(cv::imwrite(QDir(folder).filePath(name).toStdString(), picture, {cv::IMWRITE_PNG_COMPRESSION, 1}));
    for (const auto& [name, bytes] : files) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    return folder;
}

}  // namespace

TEST(DetectorHostileInput, StrangeSourcesGiveAtMostOneErrorAndNoCrash)
{
    // Declared before the runs and so destroyed after them: the sources outlive the processes that
    // read them.
    TempFolder folder;
    const QString video = openCvSample(QStringLiteral("vtest.avi"));
    struct Case {
        const char* name;
        QString frames;
    };
    // The sources are written while this list is built, before any detector starts. The cuts of
    // vtest.avi leave 300 × 1024 = 307200 bytes, 100 bytes and nothing.
    const std::vector<Case> cases = {
        {"a truncated video", truncatedCopy(video, folder.file(QStringLiteral("cut.avi")), 300 * 1024)},
        {"a video cut inside its header", truncatedCopy(video, folder.file(QStringLiteral("header.avi")), 100)},
        {"an empty video file", truncatedCopy(video, folder.file(QStringLiteral("empty.avi")), 0)},
        {"a folder with a file that is no picture",
         folderWith(folder.file(QStringLiteral("mixed")), {{QStringLiteral("2.png"), frames::face()}},
                    {{QStringLiteral("1.png"), QByteArray("not a picture at all")},
                     {QStringLiteral("3.jpg"), QByteArray("\xff\xd8\xff\xe0 broken", 12)}})},
        {"a folder with no picture at all",
         folderWith(folder.file(QStringLiteral("none")), {}, {{QStringLiteral("notes.txt"), QByteArray("hello")}})},
        {"a 1 x 1 frame", folderWith(folder.file(QStringLiteral("tiny")), {{QStringLiteral("1.png"), frames::plain({90, 120, 200}).rowRange(0, 1).colRange(0, 1)}})},
        {"a 1 x 10000 frame", folderWith(folder.file(QStringLiteral("strip")), {{QStringLiteral("1.png"), cv::Mat(1, 10000, CV_8UC3, cv::Scalar::all(200))}})},
        {"a 10000 x 10000 frame",
         folderWith(folder.file(QStringLiteral("huge")), {{QStringLiteral("1.png"), cv::Mat(10000, 10000, CV_8UC1, cv::Scalar::all(140))}})},
    };

    // Held by pointer because a DetectorRun can be neither copied nor moved. All are started
    // before the wait, so they share its six seconds instead of taking them one after another.
    std::vector<std::unique_ptr<DetectorRun>> runs;
    for (const Case& c : cases)
        runs.push_back(std::make_unique<DetectorRun>(DetectorRun::Options{c.frames}));
    // The condition is never true, so this is purely a pause and its result says nothing.
    waitUntil([] { return false; }, 6000);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        DetectorRun& run = *runs[i];
        // Taken before the input closes, so a failure message shows what the detector had said by
        // the end of the pause.
        const std::string context = std::string(cases[i].name) + "\nstdout:\n" + run.lines().join('\n').toStdString() +
                                    "\nstderr:\n" + run.errorOutput().toStdString();
        EXPECT_LE(run.events().count(QStringLiteral("ERROR")), 1) << context;
        for (const QString& event : run.events())
            EXPECT_NE(event, QStringLiteral("<not an event object>")) << context;
        // A run that has already ended with an ERROR passes this at once. It has to come before
        // the two checks below, which need a finished process.
        EXPECT_TRUE(run.closeInputAndWait(10000)) << context;
        EXPECT_FALSE(run.crashed()) << context;
        // An ERROR ends the run; without one it ends well when told to.
        EXPECT_EQ(run.exitCode(), run.events().contains(QStringLiteral("ERROR")) ? 1 : 0) << context;
    }
}
