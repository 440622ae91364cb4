// Whole-process figures of the webcam detector on a recorded desk, 640 × 480
// at 30 frames a second: its share of one core and its memory over 30 s, and
// how soon it reports someone leaving and coming back.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Scene = std::vector<std::pair<cv::Mat, double>>;  // frame, seconds

// Shared by the still pictures and the video writer, which needs every frame at exactly the size
// it was opened with.
const cv::Size webcam{640, 480};
constexpr double fps = 30;
const std::string samples = "/usr/share/doc/opencv-doc/examples/data/";

// Cuts `part` out of a sample picture and stretches it to the webcam size, ignoring its aspect
// ratio. Without the sample it gives a plain grey frame, so the benchmarks still run but their
// figures no longer describe a desk with a person.
cv::Mat framed(const std::string& sample, cv::Rect part)
{
    const cv::Mat picture = cv::imread(samples + sample);
    if (picture.empty())
        return {webcam, CV_8UC3, cv::Scalar::all(128)};
    cv::Mat frame;
    // The intersection clips `part` to the picture, as OpenCV throws on a region that reaches
    // outside it. The two must overlap, since resize rejects an empty source.
    cv::resize(picture(part & cv::Rect({}, picture.size())), frame, webcam);
    return frame;
}

cv::Mat someone()
{
    // A 320 × 240 cut has the webcam's 4:3 shape, so it is doubled in size without distortion.
    return framed("messi5.jpg", {140, 0, 320, 240});
}

cv::Mat nobody()
{
    return framed("stuff.jpg", {0, 0, 640, 480});
}

// Sensor noise on every frame, as a real camera gives: no two frames alike.
std::string writeDesk(const std::string& file, const Scene& scene)
{
    cv::VideoWriter video(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, webcam);
    // A fixed seed gives the same noise on every run, which keeps runs comparable.
    cv::RNG random(7);
    // Signed 16-bit values hold negative noise and sums outside 0 to 255; the conversion back to 8
    // bits then clamps them: 254 + 5 becomes 255 instead of wrapping to 3.
    cv::Mat noise(webcam, CV_16SC3);
    for (const auto& [frame, seconds] : scene) {
        cv::Mat wide;
        frame.convertTo(wide, CV_16SC3);
        // Seconds become whole frames, rounded down: 40 s at 30 frames a second is 1200.
        for (int i = 0; i < static_cast<int>(seconds * fps); ++i) {
            random.fill(noise, cv::RNG::NORMAL, 0, 3);
            cv::Mat noisy;
            cv::add(wide, noise, noisy);
            noisy.convertTo(noisy, CV_8UC3);
            video.write(noisy);
        }
    }
    // The writer closes the file as it goes out of scope here, so the caller gets the path of a
    // finished recording.
    return file;
}

// Runs the detector as a child process for the object's lifetime, reading its events from standard
// output and its figures from /proc.
class Detector {
public:
    explicit Detector(const std::string& frames)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
        environment.insert(QStringLiteral("QUORVEL_DETECTOR_FRAMES"), QString::fromStdString(frames));
        _process.setProcessEnvironment(environment);
        // Error output goes straight to the console, so waitFor reads standard output alone.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(QUORVEL_DETECTOR_PATH), {});
        _process.waitForStarted();
    }
    ~Detector()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished();
    }
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;

    // When the event came, or none if it did not in time.
    std::optional<Clock::time_point> waitFor(const std::string& event, std::chrono::seconds limit)
    {
        // Matches the start of the line, so "event" must be the first key, written without spaces.
        // The closing quote keeps a longer name with the same beginning from matching.
        const std::string wanted = "{\"event\":\"" + event + "\"";
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            // Lines that don't match are thrown away, so events must be awaited in the order they
            // arrive.
            while (_process.canReadLine()) {
                if (_process.readLine().toStdString().rfind(wanted, 0) == 0)
                    return Clock::now();
            }
            _process.waitForReadyRead(100);
        }
        return std::nullopt;
    }

    double cpuSeconds() const
    {
        const QByteArray text = _procFile("stat");
        // After the command's closing parenthesis: the state (field 3) on;
        // user and system time are fields 14 and 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The list starts at field 3, so field 14 is at index 11 and field 15 at index 12, which
        // takes 13 entries. With 100 ticks a second, 250 ticks are 2.5 s.
        if (fields.size() < 13)
            return 0;
        const double ticks = fields[11].toDouble() + fields[12].toDouble();
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    // The key includes its colon. The kernel reports kB: "VmRSS: 51200 kB" gives 50. A missing
    // line or an ended process gives 0.
    double statusMiB(const QByteArray& key) const
    {
        for (const QByteArray& line : _procFile("status").split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024;
        }
        return 0;
    }

private:
    QByteArray _procFile(const char* name) const
    {
        QFile file(QStringLiteral("/proc/%1/%2").arg(_process.processId()).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QProcess _process;
};

// Arg 1: someone at the desk the whole time (the usual case); 0: nobody (every view is tried on every frame).
void BM_DetectorOnA30FpsDesk(benchmark::State& state)
{
    QTemporaryDir folder;
    // 40 s of video covers the 30 s measured after READY with time to spare.
    const std::string video = writeDesk(folder.filePath(QStringLiteral("desk.avi")).toStdString(),
                                        {{state.range(0) ? someone() : nobody(), 40}});
    for (auto _ : state) {
        Detector detector(video);
        if (!detector.waitFor("READY", std::chrono::seconds(30))) {
            state.SkipWithError("no READY");
            return;
        }
        // Taken after READY, so start-up work stays out of the CPU share. 15 s of CPU over 30 s is
        // 50; several busy threads can exceed 100.
        const double cpuBefore = detector.cpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const double cpu = detector.cpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["cpu_percent_of_one_core"] = 100 * cpu / wall;
        state.counters["rss_mb"] = detector.statusMiB("VmRSS:");
        // Most of the rest is pages of shared libraries (OpenCV and what Debian builds it with).
        state.counters["own_rss_mb"] = detector.statusMiB("RssAnon:");
        state.counters["peak_rss_mb"] = detector.statusMiB("VmHWM:");
    }
}
// The work happens in the child while this process sleeps, so wall time is the one to report.
BENCHMARK(BM_DetectorOnA30FpsDesk)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DetectorPresenceLatency(benchmark::State& state)
{
    constexpr double leavesAt = 3;
    constexpr double returnsAt = 12;
    QTemporaryDir folder;
    // Someone for 3 s, nobody for 9 s, then someone for 8 s: 20 s in all.
    const std::string video = writeDesk(folder.filePath(QStringLiteral("desk.avi")).toStdString(),
                                        {{someone(), leavesAt}, {nobody(), returnsAt - leavesAt}, {someone(), 8}});
    for (auto _ : state) {
        Detector detector(video);
        // The recording starts with the first frame, just before READY.
        const auto ready = detector.waitFor("READY", std::chrono::seconds(30));
        const auto noBody = detector.waitFor("NO_BODY", std::chrono::seconds(20));
        const auto bodyBack = detector.waitFor("BODY_BACK", std::chrono::seconds(20));
        if (!ready || !noBody || !bodyBack) {
            state.SkipWithError("missing READY, NO_BODY or BODY_BACK");
            return;
        }
        const auto since = [&](Clock::time_point t) { return std::chrono::duration<double>(t - *ready).count(); };
        // NO_BODY at 5.5 s after READY, with the desk empty from 3 s, gives 2.5 s.
        state.counters["no_body_after_leaving_s"] = since(*noBody) - leavesAt;
        state.counters["body_back_after_return_s"] = since(*bodyBack) - returnsAt;
    }
}
BENCHMARK(BM_DetectorPresenceLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
