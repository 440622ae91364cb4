// Nubbo's sounds through the real audio output of the test desktop. The sound
// server's default output is recorded through its monitor, so the test hears
// what a user would.
#include "services/nubbo/sound_output.h"

#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Records the default output's monitor as 16-bit mono samples.
class Recorder {
public:
    Recorder()
    {
        QObject::connect(&_parec, &QProcess::readyReadStandardOutput,
                         [this] { _bytes += _parec.readAllStandardOutput(); });
        _parec.start(QStringLiteral("parec"), {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                               QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                               QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    }
    ~Recorder()
    {
        _parec.kill();
        _parec.waitForFinished(2000);
    }

    // Some audio (silence or not) has arrived: the recording runs.
    bool running()
    {
        return waitUntil([this] { return _bytes.size() > 4410 * 2; }, 5000);
    }
    QString problem() const { return QString::fromLocal8Bit(_parec.readAllStandardError()); }
    void clear() { _bytes.clear(); }
    // Loudest sample since the last clear.
    int peak() const
    {
        int loudest = 0;
        for (qsizetype i = 0; i + 1 < _bytes.size(); i += 2)
            loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(_bytes.constData() + i))));
        return loudest;
    }
    qsizetype samples() const { return _bytes.size() / 2; }

private:
    mutable QProcess _parec;
    QByteArray _bytes;
};

// Quieter than any of the sounds at their volumes, louder than silence.
constexpr int heard = 1000;

void listen(int ms)
{
    waitUntil([] { return false; }, ms);
}

}  // namespace

TEST(SpeakerOutput, StartComesOutOfTheSpeakers)
{
    LogCapture log;
    Recorder recorder;
    ASSERT_TRUE(recorder.running()) << "no recording from the sound server: " << recorder.problem().toStdString();
    listen(300);
    recorder.clear();
    listen(300);
    EXPECT_LT(recorder.peak(), 50) << "the output is not silent before the sound";

    SpeakerOutput output;
    recorder.clear();
    output.play(QStringLiteral("start.wav"));
    listen(1500);
    EXPECT_GT(recorder.peak(), heard);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    // Over by its end: the one-shot does not loop.
    listen(1200);
    recorder.clear();
    listen(500);
    EXPECT_LT(recorder.peak(), 50);
}

TEST(SpeakerOutput, AQuickOnOffOnLeavesTheAlarmSoundingUntilStopped)
{
    Recorder recorder;
    ASSERT_TRUE(recorder.running()) << recorder.problem().toStdString();
    SpeakerOutput output;
    output.alarm(QStringLiteral("phone.wav"));
    output.stopAlarm();
    output.alarm(QStringLiteral("phone.wav"));
    listen(500);
    EXPECT_TRUE(output.alarmPlaying());

    // Still going after a whole round of the loop.
    listen(2000);
    EXPECT_TRUE(output.alarmPlaying());
    recorder.clear();
    listen(1950);
    EXPECT_GT(recorder.peak(), heard);

    output.stopAlarm();
    listen(300);
    recorder.clear();
    listen(1000);
    EXPECT_FALSE(output.alarmPlaying());
    EXPECT_LT(recorder.peak(), 50);
}

TEST(SpeakerOutput, AFileThatIsNotThereIsOneLoggedFailure)
{
    LogCapture log;
    SpeakerOutput output;
    output.play(QStringLiteral("missing.wav"));
    ASSERT_TRUE(waitUntil([&] { return !log.lines().isEmpty(); }, 3000));
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[Nubbo] could not play missing.wav: the sound could not be loaded")});

    // A sound after the failure still plays.
    log.clear();
    Recorder recorder;
    ASSERT_TRUE(recorder.running()) << recorder.problem().toStdString();
    recorder.clear();
    output.play(QStringLiteral("caught.wav"));
    listen(1200);
    EXPECT_GT(recorder.peak(), heard);
    EXPECT_TRUE(log.lines().isEmpty());
}
