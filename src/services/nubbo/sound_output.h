#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

// Where Nubbo's sounds go. One one-shot sound at a time, and one looping alarm
// beside it. Failures are logged where they happen and go no further.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays a sound once; a new sound cuts off the one still playing.
    virtual void play(const QString& file) = 0;
    // Plays a sound over and over until stopAlarm.
    virtual void alarm(const QString& file) = 0;
    virtual void stopAlarm() = 0;
};

// Plays the sound files shipped in the program's resources through the
// computer's default audio output.
class SpeakerOutput final : public QObject, public SoundOutput {
    Q_OBJECT
public:
    static constexpr float playVolume = 0.22f;
    static constexpr float alarmVolume = 0.5f;

    // `folder` is a URL prefix the file name is appended to.
    explicit SpeakerOutput(QString folder = QStringLiteral("qrc:/sounds/nubbo/"), QObject* parent = nullptr);
    ~SpeakerOutput() override;

    void play(const QString& file) override;
    void alarm(const QString& file) override;
    void stopAlarm() override;

    // For tests: whether the alarm is sounding now.
    bool alarmPlaying() const;

private:
    // Made on first use: a program that never plays a sound never opens the
    // audio system.
    QSoundEffect& _player();
    QSoundEffect& _alarmPlayer();
    // Points the player at a file and reports a failure to load or play it
    // with `failure` + the reason.
    bool _load(QSoundEffect& player, const QString& file, const QString& failure);

    const QString _folder;
    QSoundEffect* _oneShot = nullptr;
    QSoundEffect* _alarm = nullptr;
};
