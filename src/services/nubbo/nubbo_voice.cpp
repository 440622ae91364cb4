/*
 * Turns a request for a named sound into a call on the output and keeps one flag that says whether
 * anything is being heard. Two sources hold that flag up: the one-shot timer, which counts a
 * sound's listed length, and the alarm, which lasts until it is switched off. Whichever ends first
 * looks at the other before the flag may drop.
 */
#include "services/nubbo/nubbo_voice.h"

#include "services/nubbo/sound_output.h"

using namespace std::chrono_literals;

const QString NubboVoice::alarmSound = QStringLiteral("phone");

std::vector<NubboSound> NubboVoice::defaultSounds()
{
    // The lengths are those of the files in assets/sounds/nubbo.
    return {
        {QStringLiteral("start"), QStringLiteral("start.wav"), 2233ms},
        {QStringLiteral("caught"), QStringLiteral("caught.wav"), 1932ms},
        {alarmSound, QStringLiteral("phone.wav"), 1919ms},
        {QStringLiteral("complete"), QStringLiteral("complete.wav"), 3760ms},
    };
}

NubboVoice::NubboVoice(SoundOutput& output, SoundOn soundOn, std::vector<NubboSound> sounds, QObject* parent)
    : QObject(parent), _output(output), _soundOnSetting(std::move(soundOn)), _sounds(std::move(sounds))
{
    _oneShotTimer.setSingleShot(true);
    // The end of a one-shot leaves the flag up while the alarm still runs beside it.
    connect(&_oneShotTimer, &QTimer::timeout, this, [this] { _setSpeaking(_alarming); });
}

const NubboSound* NubboVoice::_find(const QString& name) const
{
    for (const NubboSound& sound : _sounds) {
        if (sound.name == name)
            return &sound;
    }
    return nullptr;
}

void NubboVoice::play(const QString& name)
{
    if (!_soundOn())
        return;
    const NubboSound* sound = _find(name);
    if (!sound)
        return;
    _output.play(sound->file);
    // A newer sound restarts the count: the flag drops only once the latest
    // sound has had its full length.
    _oneShotTimer.start(sound->length);
    _setSpeaking(true);
}

void NubboVoice::alarmOn()
{
    if (!_soundOn() || _alarming)
        return;
    const NubboSound* sound = _find(alarmSound);
    if (!sound)
        return;
    _alarming = true;
    _output.alarm(sound->file);
    // Set here and not through _setSpeaking, which emits nothing when a one-shot already holds the
    // flag up; the alarm's own change has to be announced either way.
    _speaking = true;
    emit changed();
}

void NubboVoice::alarmOff()
{
    if (!_alarming)
        return;
    _alarming = false;
    _output.stopAlarm();
    // With "start" (2233 ms) played one second ago the timer is still active, so the flag stays up
    // for about 1.2 s more.
    _speaking = _oneShotTimer.isActive();
    emit changed();
}

void NubboVoice::_setSpeaking(bool speaking)
{
    if (_speaking == speaking)
        return;
    _speaking = speaking;
    emit changed();
}
