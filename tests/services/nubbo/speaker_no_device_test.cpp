// Without any audio output, sounds fail with one log line each and nothing
// else happens. ctest points this test at a sound server that is not there.
#include "services/nubbo/sound_output.h"

#include "support/event_loop.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

TEST(SpeakerOutput, WithoutAnAudioDeviceEachSoundIsOneLoggedFailure)
{
    LogCapture log;
    SpeakerOutput output;
    output.play(QStringLiteral("start.wav"));
    output.alarm(QStringLiteral("phone.wav"));
    output.stopAlarm();
    output.alarm(QStringLiteral("phone.wav"));
    output.play(QStringLiteral("caught.wav"));
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(output.alarmPlaying());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[Nubbo] could not play start.wav: no audio output device"),
                                        QStringLiteral("[Nubbo] alarm failed: no audio output device"),
                                        QStringLiteral("[Nubbo] alarm failed: no audio output device"),
                                        QStringLiteral("[Nubbo] could not play caught.wav: no audio output device")}));
}
