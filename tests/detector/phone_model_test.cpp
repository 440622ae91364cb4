// Phone detection with a model beside the detector. No COCO model ships with
// Debian, so the test writes a tiny Darknet one whose "cell phone" score
// follows the colour of the picture: red says phone, blue says none.
#include "detector_fixture.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int cocoClasses = 80;
constexpr int phoneClass = 67;

// A 1 × 1 convolution straight into a YOLO head: every cell's objectness is
// high where red outweighs blue, and the class is always "cell phone".
void writeColourModel(const QString& folder)
{
    QFile cfg(QDir(folder).filePath(QStringLiteral("phone_model.cfg")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("[net]\nwidth=32\nheight=32\nchannels=3\n\n"
              "[convolutional]\nfilters=85\nsize=1\nstride=1\npad=0\nactivation=linear\n\n"
              "[yolo]\nmask=0\nanchors=10,14\nclasses=80\nnum=1\n");

    const int outputs = 5 + cocoClasses;
    std::vector<float> biases(outputs, -10.F);
    std::vector<float> weights(outputs * 3, 0.F);
    for (int box = 0; box < 4; ++box)
        biases[box] = 0;
    biases[4] = -5;             // objectness
    weights[4 * 3 + 0] = 20;    // red (the input is RGB)
    weights[4 * 3 + 2] = -20;   // blue
    biases[5 + phoneClass] = 10;

    QFile file(QDir(folder).filePath(QStringLiteral("phone_model.weights")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::int32_t version[3] = {0, 2, 0};
    const std::uint64_t imagesSeen = 0;
    file.write(reinterpret_cast<const char*>(version), sizeof version);
    file.write(reinterpret_cast<const char*>(&imagesSeen), sizeof imagesSeen);
    file.write(reinterpret_cast<const char*>(biases.data()), static_cast<qint64>(biases.size() * sizeof(float)));
    file.write(reinterpret_cast<const char*>(weights.data()), static_cast<qint64>(weights.size() * sizeof(float)));
}

// The detector copied into a folder of its own, where it looks for the model.
QString detectorIn(const QString& folder)
{
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("detector"));
    EXPECT_TRUE(QFile::copy(builtDetector(), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

QStringList phoneEvents(const QStringList& events)
{
    QStringList result;
    for (const QString& event : events) {
        if (event == QLatin1String("PHONE_DISTRACTION") || event == QLatin1String("ALARM_DISMISSED"))
            result.append(event);
    }
    return result;
}

}  // namespace

TEST(DetectorPhone, APhoneInTheModelsEyesComesAndGoes)
{
    TempFolder folder;
    const QString program = detectorIn(folder.file(QStringLiteral("detector")));
    writeColourModel(folder.file(QStringLiteral("detector")));
    const cv::Mat red = frames::plain({60, 60, 255});
    const cv::Mat blue = frames::plain({255, 160, 60});
    const QString slides = writeSlides(folder.file(QStringLiteral("slides")), {{blue, 2}, {red, 3}, {blue, 1}});

    DetectorRun run(DetectorRun::Options(slides, program));
    waitUntil([&] { return run.events().contains(QStringLiteral("ALARM_DISMISSED")); }, 15000);
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(phoneEvents(run.events()),
              (QStringList{QStringLiteral("PHONE_DISTRACTION"), QStringLiteral("ALARM_DISMISSED")}))
        << run.lines().join('\n').toStdString() << "\n" << run.errorOutput().toStdString();
    EXPECT_FALSE(run.errorOutput().contains(QStringLiteral("phone detection off")));
    EXPECT_TRUE(run.closeInputAndWait());
}

TEST(DetectorPhone, AModelThatDoesNotLoadTurnsPhoneDetectionOffAndNothingElse)
{
    TempFolder folder;
    const QString program = detectorIn(folder.file(QStringLiteral("detector")));
    QFile model(folder.file(QStringLiteral("detector/phone_model.onnx")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("this is no network");
    model.close();

    DetectorRun run(
        DetectorRun::Options(writeSlides(folder.file(QStringLiteral("slides")), {{frames::face(), 1}}), program));
    ASSERT_TRUE(run.waitForEvents(1, 10000)) << run.errorOutput().toStdString();
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(run.events(), QStringList{QStringLiteral("READY")});
    EXPECT_EQ(run.errorOutput().count(QStringLiteral("phone detection off")), 1) << run.errorOutput().toStdString();
    EXPECT_TRUE(run.closeInputAndWait());
}
