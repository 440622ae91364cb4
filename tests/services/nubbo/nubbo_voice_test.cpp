// What Nubbo's voice plays, and when it counts as speaking.
#include "support/nubbo_world.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QStringList nothing;

// Sounds as short as a test can wait for, in the same table shape; only
// "complete" is long enough to outlast anything a test waits.
std::vector<NubboSound> quickSounds()
{
    std::vector<NubboSound> sounds = NubboVoice::defaultSounds();
    for (NubboSound& sound : sounds)
        sound.length = sound.name == QLatin1String("complete") ? 60s : 40ms;
    return sounds;
}

}  // namespace

TEST(NubboVoice, PlaysEachSoundByItsFile)
{
    NubboWorld world;
    for (const char* name : {"start", "caught", "phone", "complete", "unknown"})
        world.voice.play(QLatin1String(name));
    EXPECT_EQ(world.output.calls, (QStringList{QStringLiteral("play:start.wav"), QStringLiteral("play:caught.wav"),
                                               QStringLiteral("play:phone.wav"), QStringLiteral("play:complete.wav")}));
}

TEST(NubboVoice, SoundIsOnWhileTheSettingIsAbsent)
{
    NubboWorld world;
    ASSERT_FALSE(world.settings.read(QStringLiteral("sound_enabled")));
    world.voice.play(QStringLiteral("start"));
    world.voice.alarmOn();
    EXPECT_EQ(world.output.calls, (QStringList{QStringLiteral("play:start.wav"), QStringLiteral("alarm:phone.wav")}));
}

TEST(NubboVoice, SoundSwitchedOffPlaysNothingAndNeverStartsTheAlarm)
{
    NubboWorld world;
    world.settings.set(QStringLiteral("sound_enabled"), QStringLiteral("0"));
    world.voice.play(QStringLiteral("start"));
    world.voice.alarmOn();
    world.voice.alarmOff();
    EXPECT_EQ(world.output.calls, nothing);
    EXPECT_FALSE(world.voice.alarming());
    EXPECT_FALSE(world.voice.speaking());
}

TEST(NubboVoice, AnAlarmStartedWithSoundOnStopsAfterSoundIsSwitchedOff)
{
    NubboWorld world;
    world.voice.alarmOn();
    world.settings.setSoundEnabled(false);
    world.voice.alarmOff();
    EXPECT_EQ(world.output.calls, (QStringList{QStringLiteral("alarm:phone.wav"), QStringLiteral("stopAlarm")}));
}

TEST(NubboVoice, TheAlarmStartsOnceAndStopsOnce)
{
    NubboWorld world;
    world.voice.alarmOff();
    world.voice.alarmOn();
    world.voice.alarmOn();
    world.voice.alarmOff();
    world.voice.alarmOff();
    EXPECT_EQ(world.output.calls, (QStringList{QStringLiteral("alarm:phone.wav"), QStringLiteral("stopAlarm")}));
}

TEST(NubboVoice, AQuickOnOffOnArrivesInThatOrder)
{
    NubboWorld world;
    world.voice.alarmOn();
    world.voice.alarmOff();
    world.voice.alarmOn();
    EXPECT_EQ(world.output.calls, (QStringList{QStringLiteral("alarm:phone.wav"), QStringLiteral("stopAlarm"),
                                               QStringLiteral("alarm:phone.wav")}));
    EXPECT_TRUE(world.voice.alarming());
}

TEST(NubboVoice, SpeaksForTheLengthOfTheLatestSound)
{
    RecordingOutput output;
    NubboVoice voice(output, {}, quickSounds());
    int changes = 0;
    QObject::connect(&voice, &NubboVoice::changed, [&] { ++changes; });

    voice.play(QStringLiteral("complete"));
    EXPECT_TRUE(voice.speaking());
    voice.play(QStringLiteral("start"));  // cuts "complete" short
    EXPECT_TRUE(waitUntil([&] { return !voice.speaking(); }, 5000));
    EXPECT_EQ(changes, 2);

    voice.play(QStringLiteral("start"));
    voice.play(QStringLiteral("complete"));
    EXPECT_FALSE(waitUntil([&] { return !voice.speaking(); }, 300));
}

TEST(NubboVoice, SpeaksForAsLongAsTheAlarmRuns)
{
    RecordingOutput output;
    NubboVoice voice(output, {}, quickSounds());
    voice.alarmOn();
    voice.play(QStringLiteral("caught"));
    EXPECT_FALSE(waitUntil([&] { return !voice.speaking(); }, 300));
    voice.alarmOff();
    EXPECT_FALSE(voice.speaking());

    // A sound still being heard keeps the flag when the alarm stops.
    voice.alarmOn();
    voice.play(QStringLiteral("complete"));
    voice.alarmOff();
    EXPECT_TRUE(voice.speaking());
}

TEST(NubboVoice, NothingPlayedIsNotSpeaking)
{
    RecordingOutput output;
    NubboVoice voice(
        output, [] { return false; }, quickSounds());
    voice.play(QStringLiteral("start"));
    voice.alarmOn();
    EXPECT_FALSE(voice.speaking());
}
