// The four sound files as the program ships them: format, length, level and
// clean edges.
#include "services/nubbo/nubbo_voice.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Wav {
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    std::vector<qint16> samples;
};

// Reads a canonical RIFF/WAVE file, chunk by chunk.
std::optional<Wav> readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    Wav wav;
    bool haveData = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(u32(at + 4));
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            return std::nullopt;
        if (id == "fmt ") {
            wav.format = u16(body);
            wav.channels = u16(body + 2);
            wav.rate = u32(body + 4);
            wav.bits = u16(body + 14);
        } else if (id == "data") {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(qint16(u16(body + i)));
            haveData = true;
        }
        at = body + size + (size % 2);
    }
    return haveData ? std::optional(wav) : std::nullopt;
}

int peakOf(const std::vector<qint16>& samples)
{
    int peak = 0;
    for (qint16 sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

class SoundFile : public ::testing::TestWithParam<NubboSound> {};

}  // namespace

void PrintTo(const NubboSound& sound, std::ostream* os)
{
    *os << sound.file.toStdString();
}

TEST_P(SoundFile, IsSixteenBitPcmAsLongAsItsSpeakingTime)
{
    const NubboSound& sound = GetParam();
    const auto wav = readWav(QStringLiteral(QUORVEL_SOURCE_DIR "/assets/sounds/nubbo/") + sound.file);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, 1);  // PCM
    EXPECT_EQ(wav->bits, 16);
    ASSERT_GT(wav->rate, 0u);
    const double ms = 1000.0 * double(wav->samples.size()) / wav->channels / wav->rate;
    EXPECT_NEAR(ms, double(sound.length.count()), 2.0);

    // Loud enough to hear at a fifth of full volume, never clipped.
    const int peak = peakOf(wav->samples);
    EXPECT_GT(peak, 32767 / 2);
    EXPECT_LT(peak, 32767 * 9 / 10);

    // Starts and ends in silence: no click when it starts, stops or loops.
    EXPECT_LE(std::abs(int(wav->samples.front())), 8);
    EXPECT_LE(std::abs(int(wav->samples.back())), 8);
}

TEST_P(SoundFile, IsInTheProgramsResources)
{
    const QString path = QStringLiteral(":/sounds/nubbo/") + GetParam().file;
    QFile resource(path);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << path.toStdString();
    QFile source(QStringLiteral(QUORVEL_SOURCE_DIR "/assets/sounds/nubbo/") + GetParam().file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(resource.readAll(), source.readAll());
}

INSTANTIATE_TEST_SUITE_P(Nubbo, SoundFile, ::testing::ValuesIn(NubboVoice::defaultSounds()),
                         [](const auto& row) { return row.param.name.toStdString(); });

TEST(PhoneSound, LoopsWithoutASeam)
{
    const auto wav = readWav(QStringLiteral(QUORVEL_SOURCE_DIR "/assets/sounds/nubbo/phone.wav"));
    ASSERT_TRUE(wav);
    const auto& s = wav->samples;
    // Across the seam (last sample, then the first again) the wave moves no
    // more than it does between any two neighbours inside the file.
    int largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(s[i]) - int(s[i - 1])));
    EXPECT_LE(std::abs(int(s.front()) - int(s.back())), largestStep / 100);
}
