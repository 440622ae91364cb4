#include "services/nubbo/sound_output.h"

#include "core/log.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

QString playFailure(const QString& file)
{
    return QStringLiteral("[Nubbo] could not play ") + file + QStringLiteral(": ");
}

const QString alarmFailure = QStringLiteral("[Nubbo] alarm failed: ");

// Qt reports only that a sound failed; this says as much as can be known why.
QString failureReason()
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return QStringLiteral("no audio output device");
    return QStringLiteral("the sound could not be loaded");
}

QString fileOf(const QSoundEffect& player)
{
    return player.source().fileName();
}

}  // namespace

SpeakerOutput::SpeakerOutput(QString folder, QObject* parent) : QObject(parent), _folder(std::move(folder)) {}

SpeakerOutput::~SpeakerOutput() = default;

QSoundEffect& SpeakerOutput::_player()
{
    if (!_oneShot) {
        _oneShot = new QSoundEffect(this);
        // Loading runs in the background; a file that turns out unreadable is
        // reported when Qt gives up on it.
        connect(_oneShot, &QSoundEffect::statusChanged, this, [this] {
            if (_oneShot->status() == QSoundEffect::Error)
                logLine(playFailure(fileOf(*_oneShot)) + failureReason());
        });
    }
    return *_oneShot;
}

QSoundEffect& SpeakerOutput::_alarmPlayer()
{
    if (!_alarm) {
        _alarm = new QSoundEffect(this);
        connect(_alarm, &QSoundEffect::statusChanged, this, [this] {
            if (_alarm->status() == QSoundEffect::Error)
                logLine(alarmFailure + failureReason());
        });
    }
    return *_alarm;
}

bool SpeakerOutput::_load(QSoundEffect& player, const QString& file, const QString& failure)
{
    // Without an output device Qt would only fail later and say less.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        logLine(failure + QStringLiteral("no audio output device"));
        return false;
    }
    const QUrl url(_folder + file);
    if (player.source() == url) {
        // The same source again is not reloaded, so its earlier failure is
        // reported here or not at all.
        if (player.status() == QSoundEffect::Error) {
            logLine(failure + failureReason());
            return false;
        }
        return true;
    }
    player.setSource(url);
    return player.status() != QSoundEffect::Error;
}

void SpeakerOutput::play(const QString& file)
{
    QSoundEffect& player = _player();
    player.stop();
    if (!_load(player, file, playFailure(file)))
        return;
    player.setVolume(playVolume);
    player.play();
}

// Each call acts on the player at once and a play asked for while the file is
// still loading is held by the player itself, so a quick on, off, on ends
// exactly as the last call says: no queue is needed to keep them in order.
void SpeakerOutput::alarm(const QString& file)
{
    QSoundEffect& player = _alarmPlayer();
    if (!_load(player, file, alarmFailure))
        return;
    player.setLoopCount(QSoundEffect::Infinite);
    player.setVolume(alarmVolume);
    player.play();
}

void SpeakerOutput::stopAlarm()
{
    if (_alarm)
        _alarm->stop();
}

bool SpeakerOutput::alarmPlaying() const
{
    return _alarm && _alarm->isPlaying();
}
