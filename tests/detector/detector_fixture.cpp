/*
 * Makes pictures, slide folders and videos for the webcam detector and runs the built program on
 * them as a child process. A scene becomes files through writeSlides or writeVideo, and their path
 * reaches the detector in its environment when a DetectorRun is constructed. From then on the run
 * is watched through its buffered output, which is peeked and never consumed, so the reading
 * methods can be called repeatedly and in any order. The exit status and code mean something only
 * after one of the waits for the exit has succeeded.
 */
#include "detector_fixture.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <gtest/gtest.h>

namespace {

// The video writer is opened with this size and needs frames that match it, so a frame meant for
// writeVideo has to be 640 × 480.
const cv::Size webcam{640, 480};

// The part must lie inside the picture. Its proportions are not kept unless it is 4:3, as the 320
// × 240 cut for face() is, which is simply doubled.
cv::Mat framed(const cv::Mat& picture, cv::Rect part)
{
    cv::Mat frame;
    cv::resize(picture(part), frame, webcam, 0, 0, cv::INTER_LINEAR);
    return frame;
}

// A missing sample fails the test but does not stop it: a grey frame takes its place, so that
// cropping and resizing still have pixels to work on.
cv::Mat sample(const QString& name)
{
    const cv::Mat picture = cv::imread(openCvSample(name).toStdString(), cv::IMREAD_COLOR);
    EXPECT_FALSE(picture.empty()) << "missing sample " << name.toStdString() << " (Debian package opencv-doc)";
    return picture.empty() ? cv::Mat(webcam, CV_8UC3, cv::Scalar::all(128)) : picture;
}

}  // namespace

QString builtDetector()
{
    return QStringLiteral(QUORVEL_DETECTOR_PATH);
}

QString openCvSample(const QString& name)
{
    return QStringLiteral("/usr/share/doc/opencv-doc/examples/data/") + name;
}

namespace frames {

cv::Mat face()
{
    // The player's head and shoulders, framed as a webcam frames its user.
    return framed(sample(QStringLiteral("messi5.jpg")), {140, 0, 320, 240});
}

cv::Mat emptyScene()
{
    const cv::Mat picture = sample(QStringLiteral("stuff.jpg"));
    return framed(picture, {0, 0, picture.cols, picture.rows});
}

cv::Mat black()
{
    return plain(cv::Scalar::all(0));
}

cv::Mat midGrey()
{
    return plain(cv::Scalar::all(128));
}

cv::Mat noise()
{
    cv::Mat frame(webcam, CV_8UC3);
    // The fixed seed gives the same noise in each run. The upper bound of 256 is exclusive, so the
    // bytes range from 0 to 255.
    cv::RNG random(23);
    random.fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

cv::Mat plain(cv::Scalar bgr)
{
    return {webcam, CV_8UC3, bgr};
}

}  // namespace frames

// Writes one picture per second of the scene, numbered across its steps: {emptyScene, 7}, {face,
// 1} gives 0000.png to 0006.png and then 0007.png. The padding to four digits keeps the order of
// names equal to the order of time up to 9999.
QString writeSlides(const QString& folder, const Scene& scene)
{
    QDir().mkpath(folder);
    int slide = 0;
    for (const auto& [frame, seconds] : scene) {
        for (int i = 0; i < seconds; ++i) {
            const QString file = QDir(folder).filePath(QStringLiteral("%1.png").arg(slide++, 4, 10, QLatin1Char('0')));
            EXPECT_TRUE(cv::imwrite(file.toStdString(), frame));
        }
    }
    return folder;
}

QString writeVideo(const QString& file, const Scene& scene, double fps)
{
    cv::VideoWriter video(file.toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, webcam);
    EXPECT_TRUE(video.isOpened()) << file.toStdString();
    for (const auto& [frame, seconds] : scene) {
        // Four seconds at 10 frames a second make 40 frames; a fraction of a frame is cut off.
        for (int i = 0; i < static_cast<int>(seconds * fps); ++i)
            video.write(frame);
    }
    return file;
}

DetectorRun::DetectorRun(const Options& options) : _process(std::make_unique<QProcess>())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test process may carry the marker itself, so it is removed first; otherwise a run with
    // testRun off would inherit it.
    environment.remove(QStringLiteral("QUORVEL_TEST"));
    if (options.testRun)
        environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QUORVEL_DETECTOR_FRAMES"), options.frames);
    // Each setting is split at its first '=', so the value may contain more of them. These come
    // last and therefore override the variables set above.
    for (const QString& setting : options.extraEnvironment)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    _process->setProcessEnvironment(environment);
    _process->start(options.program, {});
    EXPECT_TRUE(_process->waitForStarted(5000)) << options.program.toStdString();
    // Kept because QProcess reports 0 once the process has ended.
    _pid = _process->processId();
}

DetectorRun::~DetectorRun()
{
    if (_process->state() != QProcess::NotRunning) {
        _process->kill();
        _process->waitForFinished(5000);
    }
}

QStringList DetectorRun::lines() const
{
    // Reading consumes, so the whole output is peeked each time.
    const QByteArray all = _process->peek(_process->bytesAvailable());
    QStringList result = QString::fromUtf8(all).split(QLatin1Char('\n'));
    // Splitting gives at least one element even for empty output, so there is always one to
    // remove. "a\nb" yields just "a" until the line break after b arrives.
    result.removeLast();  // after the last line break: an unfinished line, or nothing
    return result;
}

QList<QJsonObject> DetectorRun::objects() const
{
    QList<QJsonObject> result;
    for (const QString& line : lines()) {
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        // A line that is no JSON object still adds an empty one, so that the indexes here match
        // those of lines().
        result.append(document.isObject() ? document.object() : QJsonObject());
    }
    return result;
}

QStringList DetectorRun::events() const
{
    QStringList result;
    for (const QJsonObject& object : objects()) {
        const QJsonValue event = object.value(QLatin1String("event"));
        result.append(event.isString() ? event.toString() : QStringLiteral("<not an event object>"));
    }
    return result;
}

QString DetectorRun::errorOutput() const
{
    _process->setReadChannel(QProcess::StandardError);
    const QString text = QString::fromUtf8(_process->peek(_process->bytesAvailable()));
    // Peeking works on the current read channel, so without this switch back lines() would read
    // the error output.
    _process->setReadChannel(QProcess::StandardOutput);
    return text;
}

// Counts finished lines of any content, not only valid events.
bool DetectorRun::waitForEvents(qsizetype count, int timeoutMs)
{
    return waitUntil([&] { return lines().size() >= count; }, timeoutMs);
}

bool DetectorRun::closeInputAndWait(int timeoutMs)
{
    _process->closeWriteChannel();
    return waitForExit(timeoutMs);
}

bool DetectorRun::waitForExit(int timeoutMs)
{
    return waitUntil([&] { return _process->state() == QProcess::NotRunning; }, timeoutMs);
}

// Ask only after the exit: before that, QProcess has no real status to give. An end by a signal
// counts as a crash.
bool DetectorRun::crashed() const
{
    return _process->exitStatus() == QProcess::CrashExit;
}

int DetectorRun::exitCode() const
{
    return _process->exitCode();
}
