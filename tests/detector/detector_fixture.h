#pragma once

#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <memory>
#include <utility>
#include <vector>

// The detector as built, and OpenCV's sample pictures that Debian's opencv-doc ships.
QString builtDetector();
QString openCvSample(const QString& name);

// Frames as a webcam on a desk would give them, 640 × 480.
namespace frames {
cv::Mat face();        // someone in front of the camera (from the sample photo messi5.jpg)
cv::Mat emptyScene();  // a table with things on it, nobody there (stuff.jpg)
cv::Mat black();
cv::Mat midGrey();
cv::Mat noise();
cv::Mat plain(cv::Scalar bgr);
}  // namespace frames

// A scene in steps: each frame shows for the given seconds, the last one stays.
using Scene = std::vector<std::pair<cv::Mat, int>>;

// A folder of pictures for the detector's slide show (one picture a second).
QString writeSlides(const QString& folder, const Scene& scene);
// The same scene as an MJPG video at the given pace.
QString writeVideo(const QString& file, const Scene& scene, double fps = 10);

// One run of a detector program with test frames instead of a camera.
class DetectorRun {
public:
    struct Options {
        Options(QString frameSource, QString detector = builtDetector())
            : frames(std::move(frameSource)), program(std::move(detector))
        {
        }
        QString frames;  // QUORVEL_DETECTOR_FRAMES
        QString program;
        bool testRun = true;  // QUORVEL_TEST=true
        QStringList extraEnvironment;
    };

    explicit DetectorRun(const Options& options);
    ~DetectorRun();
    DetectorRun(const DetectorRun&) = delete;
    DetectorRun& operator=(const DetectorRun&) = delete;

    // Every line of standard output, as written.
    QStringList lines() const;
    // The "event" of each line, or "<not an event object>" for a line that is none.
    QStringList events() const;
    QList<QJsonObject> objects() const;
    QString errorOutput() const;

    bool waitForEvents(qsizetype count, int timeoutMs);
    // Closes its standard input, as the monitor's end does, and waits for the exit.
    bool closeInputAndWait(int timeoutMs = 5000);
    bool waitForExit(int timeoutMs);
    bool crashed() const;
    int exitCode() const;
    qint64 pid() const { return _pid; }

private:
    std::unique_ptr<QProcess> _process;
    qint64 _pid = 0;
};
