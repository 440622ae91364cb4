#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class SoundOutput;

// One of Nubbo's sounds: the name the program asks for, its file, and how
// long Nubbo is speaking while it plays.
struct NubboSound {
    QString name;
    QString file;
    std::chrono::milliseconds length;
};

// Decides whether and what Nubbo plays, and keeps the speaking flag: set while
// a sound plays, and for as long as the phone alarm runs.
class NubboVoice final : public QObject {
    Q_OBJECT
public:
    // Reads the "sound_enabled" setting when asked; empty means sound is on.
    using SoundOn = std::function<bool()>;

    static const QString alarmSound;  // "phone"
    // "start", "caught", "phone" and "complete", with their files and lengths.
    static std::vector<NubboSound> defaultSounds();

    NubboVoice(SoundOutput& output, SoundOn soundOn = {}, std::vector<NubboSound> sounds = defaultSounds(),
               QObject* parent = nullptr);

    // Plays a sound by name; an unknown name plays nothing.
    void play(const QString& name);
    void alarmOn();
    // Stops an alarm even when sound has been switched off since it started.
    void alarmOff();

    bool alarming() const { return _alarming; }
    bool speaking() const { return _speaking; }

signals:
    // The speaking flag or the alarm changed.
    void changed();

private:
    bool _soundOn() const { return !_soundOnSetting || _soundOnSetting(); }
    const NubboSound* _find(const QString& name) const;
    void _setSpeaking(bool speaking);

    SoundOutput& _output;
    SoundOn _soundOnSetting;
    const std::vector<NubboSound> _sounds;
    bool _alarming = false;
    bool _speaking = false;
    // Runs while the latest one-shot sound is still being heard.
    QTimer _oneShotTimer;
};
