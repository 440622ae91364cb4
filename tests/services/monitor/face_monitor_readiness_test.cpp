// What the webcam monitor can do here, read from real folders: the system's
// list of video devices, and the detector's folder with or without a phone
// model; and a monitor that finds no camera starts nothing and says so.
#include "services/monitor/face_monitor_camera.h"
#include "services/monitor/face_monitor_readiness.h"
#include "services/monitor/face_monitor_service.h"

#include "support/event_loop.h"
#include "support/sidecar_fixture.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& text = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(WebcamPresence, ReadsTheSystemsListOfVideoDevices)
{
    const struct {
        const char* name;
        QList<std::pair<const char*, const char*>> devices; // node, its index
        std::optional<bool> found;
    } cases[] = {
        {"no list at all", {}, false},
        {"a camera", {{"video0", "0\n"}}, true},
        {"a camera and its metadata node", {{"video0", "0\n"}, {"video1", "1\n"}}, true},
        {"only a metadata node", {{"video1", "1\n"}}, false},
        {"a node that does not say its index", {{"video0", nullptr}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const QString list = root.file(QStringLiteral("video4linux"));
        for (const auto& [node, index] : c.devices) {
            QDir().mkpath(list + QLatin1Char('/') + QLatin1String(node));
            if (index)
                write(list + QLatin1Char('/') + QLatin1String(node) + QStringLiteral("/index"), index);
        }
        EXPECT_EQ(face_monitor_camera::cameraPresent(list), c.found);
    }
    EXPECT_EQ(face_monitor_camera::cameraPresent(QString()), std::nullopt);
}

TEST(WebcamReadiness, APhoneModelIsFoundInEveryFormTheDetectorReads)
{
    const struct {
        QStringList files;
        bool found;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("phone_model.onnx")}, true},
        {{QStringLiteral("phone_model.cfg"), QStringLiteral("phone_model.weights")}, true},
        {{QStringLiteral("phone_model.cfg")}, false},
        {{QStringLiteral("phone_model.pb")}, true},
        {{QStringLiteral("phone_model.txt")}, false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        for (const QString& file : c.files)
            write(folder.file(file));
        EXPECT_EQ(holdsPhoneModel(folder.path()), c.found) << c.files.join(u',').toStdString();
    }
}

TEST(WebcamReadiness, SaysWhereTheMissingPhoneModelGoes)
{
    SidecarFixture fixture(QStringLiteral("ready_then_wait.sh"));
    TempFolder devices;
    const WebcamReadiness without = webcamReadiness(fixture.search(), devices.path());
    EXPECT_EQ(without.cameraFound, false);
    ASSERT_TRUE(without.phoneModelMissingIn);
    EXPECT_EQ(QDir(*without.phoneModelMissingIn), QDir(QFileInfo(fixture.path()).absolutePath()));
    EXPECT_EQ(phoneModelNeeded(QStringLiteral("/opt/quorvel/detector")),
              QStringLiteral("Phone detection needs a model file: see How to. Put phone_model.onnx in "
                             "/opt/quorvel/detector"));

    write(QFileInfo(fixture.path()).absolutePath() + QStringLiteral("/phone_model.onnx"));
    EXPECT_FALSE(webcamReadiness(fixture.search(), devices.path()).phoneModelMissingIn);
    // Without a detector there is no model to miss: the card's webcam row says it is not installed.
    SidecarFixture empty;
    EXPECT_FALSE(webcamReadiness(empty.search(), devices.path()).phoneModelMissingIn);
}

TEST(FaceMonitorWithoutACamera, StartsNothingAndSaysNoCameraFound)
{
    SidecarFixture fixture(QStringLiteral("ready_then_wait.sh"));
    TempFolder devices;
    FaceMonitorService::Options options = fixture.options();
    options.videoDevices = devices.path();
    FaceMonitorService monitor(SystemClock::instance(), options);
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    EXPECT_EQ(monitor.status(), QStringLiteral("No camera found"));
    EXPECT_TRUE(monitor.findChildren<QProcess*>().isEmpty());
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(fixture.pid(QStringLiteral("sidecar.pid")));
    monitor.stop();
    EXPECT_FALSE(monitor.watched());
    EXPECT_EQ(monitor.notWatchedBecause(), QStringLiteral("No camera found"));

    // With a camera listed it runs, and once it has watched nothing is missing.
    QDir().mkpath(devices.file(QStringLiteral("video0")));
    ASSERT_TRUE(monitor.initialize());
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return monitor.status() == QStringLiteral("Monitoring…"); }));
    EXPECT_TRUE(monitor.watched());
    monitor.stop();
    EXPECT_TRUE(monitor.notWatchedBecause().isEmpty());
}

} // namespace
