#include "services/session/focus_session.h"

#include "core/clock.h"
#include "data/day_plan.h"
#include "data/finish_line_json.h"
#include "data/journal.h"
#include "data/session_row.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/quit_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using namespace std::chrono;

namespace {

constexpr int minMinutes = 5;
constexpr int maxMinutes = 240;
constexpr int maxObjectives = maxFinishLineItems;
constexpr milliseconds standStillThreshold = seconds(5);
constexpr int heartbeatEvery = 10;
constexpr int pausePublishEvery = 20;

milliseconds between(const QDateTime& from, const QDateTime& to)
{
    return milliseconds(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch());
}

qint64 wholeSeconds(milliseconds d)
{
    return duration_cast<seconds>(d).count();
}

QString toJsonText(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump());
}

}  // namespace

FocusSession::FocusSession(Collaborators c, QObject* parent)
    : QObject(parent), _store(c.store), _settings(c.settings), _clock(c.clock), _guard(c.guard), _camera(c.camera),
      _phone(c.phone), _companion(c.companion), _journal(c.journal), _notify(std::move(c.notify))
{
    _ticker.setInterval(1000);
    connect(&_ticker, &QTimer::timeout, this, &FocusSession::tick);
}

FocusSession::~FocusSession() = default;

void FocusSession::begin(const std::optional<QString>& blockId, int minutes, const QStringList& objectives,
                         const QString& what, const QString& why)
{
    _settings.setActiveBlockId(blockId.value_or(QString()));
    _minutes = std::clamp(minutes, minMinutes, maxMinutes);
    _what = what.trimmed();
    _why = why.trimmed();
    _objectives.clear();
    for (const QString& objective : objectives) {
        const QString trimmed = objective.trimmed();
        if (!trimmed.isEmpty() && _objectives.size() < maxObjectives)
            _objectives.append(trimmed);
    }
    _objectiveResults.assign(size_t(_objectives.size()), false);
    _resultsRecorded = false;
    _finished = false;
    _halved = false;
    _certificate.reset();
    _settings.setLastMinutes(_minutes);
    _settings.setLastWhy(_why);
    _phoneEvents = 0;
    _unlocksUsed = 0;
    _awayTotal = milliseconds(0);
    _awayLastTick.reset();
    _awaySince.reset();
    _phase = FocusPhase::gettingReady;
    if (_guard)
        _guard->startGettingReady(_what);
    Q_EMIT changed();
}

void FocusSession::cancel()
{
    if (_guard)
        _guard->stop();
    if (_phone)
        _phone->close();
    _phase = FocusPhase::setup;
    Q_EMIT changed();
}

void FocusSession::lockIn()
{
    if (_phase != FocusPhase::gettingReady)
        return;
    if (_guard)
        _guard->lockIn();
    const QDateTime now = _clock.now();
    _startedAt = now;
    _deadline = now.addSecs(qint64(_minutes) * 60);
    nlohmann::ordered_json objectives = nlohmann::ordered_json::array();
    for (const QString& objective : _objectives)
        objectives.push_back(objective.toStdString());
    _sessionId = _store.startSession(_what, toJsonText(objectives), _minutes, _why);
    _phase = FocusPhase::locked;
    _pausedTotal = milliseconds(0);
    _pausedAt.reset();
    _pauseReason.clear();
    _clockMinutes = _minutes;
    _saveTimer();
    _publish(std::chrono::minutes(_minutes));
    saveWorkspace();
    if (_companion)
        _companion->enter();
    _startCamera();
    _startTicking();
    Q_EMIT changed();
}

void FocusSession::_startTicking()
{
    _lastTick = _clock.now();
    _heartbeatTicks = 0;
    _ticker.start();
}

void FocusSession::tick()
{
    if (_phase != FocusPhase::locked)
        return;
    if (_pausedAt) {
        if (++_pauseTicks >= pausePublishEvery) {
            _pauseTicks = 0;
            _publish(left());
        }
        return;
    }
    const QDateTime now = _clock.now();
    if (_lastTick)
        _standStill(between(*_lastTick, now));
    _lastTick = now;
    _checkAbsence(now);
    if (++_heartbeatTicks > heartbeatEvery - 1) {
        _heartbeatTicks = 0;
        saveWorkspace();
        if (_sessionId)
            _store.heartbeat(*_sessionId, wholeSeconds(_pausedTotal));
    }
    if (_deadline && !(now < *_deadline)) {
        stop(true);
        return;
    }
    Q_EMIT changed();
}

void FocusSession::_standStill(Duration gap)
{
    if (std::chrono::abs(gap) < standStillThreshold || !_deadline)
        return;
    _deadline = _deadline->addMSecs(gap.count());
    if (gap > milliseconds(0))
        _pausedTotal += gap;
    _publish(left());
    _saveTimer();
}

void FocusSession::_saveTimer()
{
    if (!_sessionId || !_deadline)
        return;
    _store.saveTimer(*_sessionId, _clockMinutes, *_deadline, _pauseReason, _pausedAt, wholeSeconds(_pausedTotal));
}

void FocusSession::saveWorkspace()
{
    const Workspace* workspace = _guard ? _guard->workspace() : nullptr;
    if (!_sessionId || !workspace)
        return;
    _store.saveWorkspace(*_sessionId, workspace->allowedJson(), encodeTextMap(_guard->kept()), workspace->pathsJson(),
                         workspace->unlocksUsed());
}

int FocusSession::_guardUnlocksUsed() const
{
    const Workspace* workspace = _guard ? _guard->workspace() : nullptr;
    return workspace ? workspace->unlocksUsed() : _unlocksUsed;
}

int FocusSession::unlocksLeft() const
{
    return _guard ? _guard->passesLeft() : Workspace::passesPerSession;
}

const QList<WorkItem>& FocusSession::allowed() const
{
    static const QList<WorkItem> none;
    return _guard ? _guard->allowedItems() : none;
}

void FocusSession::_startCamera()
{
    _watchFrom = _clock.now();
    if (_camera && _settings.cameraEnabled() && _camera->initialize())
        _camera->start();
}

void FocusSession::_clearAbsence()
{
    _awaySince.reset();
    _awayLastTick.reset();
    if (_camera)
        _camera->setNoBodyAlarm(false);
}

void FocusSession::_checkAbsence(const QDateTime& now)
{
    if (!_settings.cameraEnabled() || !_settings.absenceDetection())
        return;
    const std::optional<QDateTime> noBodySince = _camera ? _camera->noBodySince() : std::nullopt;
    if (!noBodySince || _camera->lowLight()) {
        _clearAbsence();
        return;
    }
    QDateTime since = *noBodySince;
    if (_watchFrom && *_watchFrom > since)
        since = *_watchFrom;
    if (!_awaySince)
        _awaySince = since;
    const milliseconds step = between(_awayLastTick.value_or(since), now);
    if (step > milliseconds(0) && step < standStillThreshold)
        _awayTotal += step;
    _awayLastTick = now;
    const bool pastGrace = between(*_awaySince, now) >= seconds(_settings.absenceGraceSeconds());
    _camera->setNoBodyAlarm(pastGrace);
}

void FocusSession::phoneSeen()
{
    if (_phoneInHand || _pausedAt || _phase != FocusPhase::locked || !_settings.phoneDetection())
        return;
    _phoneInHand = true;
    ++_phoneEvents;
    Q_EMIT changed();
}

void FocusSession::phoneGone()
{
    if (!_phoneInHand)
        return;
    _phoneInHand = false;
    Q_EMIT changed();
}

void FocusSession::pause(const QString& reason)
{
    const QString trimmed = reason.trimmed();
    const QDateTime now = _clock.now();
    if (_phase != FocusPhase::locked || _pausedAt || trimmed.isEmpty() || !_deadline || !(now < *_deadline))
        return;
    _pausedAt = now;
    _pauseReason = trimmed;
    _clearAbsence();
    phoneGone();
    _saveTimer();
    _publish(left());
    _pauseTicks = 0;
    Q_EMIT changed();
}

void FocusSession::_finishPause(const QDateTime& now)
{
    if (!_pausedAt)
        return;
    const milliseconds length = between(*_pausedAt, now);
    if (_deadline)
        _deadline = _deadline->addMSecs(length.count());
    if (length > milliseconds(0))
        _pausedTotal += length;
    _pausedAt.reset();
    _lastTick = now;
    _watchFrom = now;
    _saveTimer();
}

void FocusSession::resumeTimer()
{
    if (_phase != FocusPhase::locked || !_pausedAt)
        return;
    _finishPause(_clock.now());
    _publish(left());
    if (_camera)
        _camera->replayPhone();
    Q_EMIT changed();
}

void FocusSession::halve()
{
    if (_phase != FocusPhase::locked || _pausedAt || !_deadline)
        return;
    const milliseconds current = left();
    const qint64 half = std::max<qint64>(std::llround(double(wholeSeconds(current)) / 2.0), 60);
    const milliseconds halfLeft = seconds(half);
    if (!(halfLeft < current))
        return;
    const QDateTime now = _clock.now();
    _deadline = now.addMSecs(halfLeft.count());
    _halved = true;
    _publish(halfLeft);
    if (_startedAt) {
        _clockMinutes = int(duration_cast<std::chrono::minutes>(between(*_startedAt, *_deadline) - _pausedTotal).count());
        _saveTimer();
    }
    Q_EMIT changed();
}

void FocusSession::recordObjectiveResults(const std::vector<bool>& answers)
{
    if (_objectives.isEmpty())
        return;
    std::vector<bool> results(size_t(_objectives.size()), false);
    for (size_t i = 0; i < results.size() && i < answers.size(); ++i)
        results[i] = answers[i];
    _objectiveResults = results;
    _resultsRecorded = true;
    if (_sessionId) {
        nlohmann::ordered_json json = nlohmann::ordered_json::array();
        for (bool answer : results)
            json.push_back(answer);
        _store.saveObjectiveResults(*_sessionId, toJsonText(json));
    }
    Q_EMIT changed();
}

void FocusSession::stop(bool finished, const std::optional<QString>& excuse, std::function<void()> done)
{
    if (_phase != FocusPhase::locked) {
        if (done)
            done();
        return;
    }
    const std::optional<QDateTime> startedAt = _startedAt;
    _ticker.stop();
    const QDateTime now = _clock.now();
    _finishPause(now);
    _finished = finished;
    if (startedAt) {
        const qint64 sat = duration_cast<std::chrono::minutes>(between(*startedAt, now) - _pausedTotal).count();
        _focusedMinutes = int(std::clamp<qint64>(sat, 0, _focusLimit()));
    }
    if (finished) {
        _settings.setSessionsFinished(_settings.sessionsFinished() + 1);
        _settings.setLastContext(_what);
        if (_settings.longestFinished() < _minutes)
            _settings.setLongestFinished(_minutes);
        const QString block = _settings.activeBlockId();
        if (!block.isEmpty())
            DayPlan::load(_settings, _clock).markDone(block);
    }
    if (!_settings.activeBlockId().isEmpty())
        _settings.setActiveBlockId(QString());
    if (_sessionId) {
        _store.heartbeat(*_sessionId, wholeSeconds(_pausedTotal));
        _store.endSession(*_sessionId, wholeSeconds(_awayTotal), finished, _phoneEvents, _guardUnlocksUsed());
    }
    _writeLogs(excuse, finished, startedAt);
    _countBanked();
    _checkAnchor();
    if (_camera)
        _camera->stop();
    // Read before the guard forgets its list, so the done screen keeps the count.
    _unlocksUsed = _guardUnlocksUsed();
    if (_guard)
        _guard->stop();
    if (_phone)
        _phone->close();
    if (finished && _notify)
        _notify(QString::number(_minutes) + QStringLiteral(" minutes on ") + _what + QStringLiteral("."));
    _phase = FocusPhase::done;
    Q_EMIT changed();
    if (_companion) {
        _companion->leave(std::move(done));
    } else if (done) {
        done();
    }
}

QDate FocusSession::_countedDay() const
{
    // A session belongs to the day it started, also once its clock has passed
    // midnight and while the done screen shows it.
    const bool ownDay = _startedAt && (_phase == FocusPhase::locked || _phase == FocusPhase::done);
    return (ownDay ? *_startedAt : _clock.now()).toLocalTime().date();
}

void FocusSession::_countBanked()
{
    const QDate day = _countedDay();
    _bankedMinutes = _store.minutesFocusedOn(day.startOfDay());
    _bankedDay = day;
}

void FocusSession::_writeLogs(const std::optional<QString>& excuse, bool finished,
                              const std::optional<QDateTime>& startedAt)
{
    if (!_journal || !startedAt)
        return;
    const QDateTime now = _clock.now();
    const SessionOutcome outcome =
        finished ? (_halved ? SessionOutcome::halved : SessionOutcome::finished) : SessionOutcome::quit;
    _journal->logSession(_what, now, outcome, _minutes, *startedAt);
    if (excuse && !excuse->trimmed().isEmpty()) {
        const int sat = std::max(0, int(duration_cast<std::chrono::minutes>(between(*startedAt, now)).count()));
        _journal->logExcuse(now, _what, sat, _minutes, *excuse, _why);
    }
}

void FocusSession::_checkAnchor()
{
    const int anchor = _settings.anchorMinutes();
    if (_bankedMinutes < anchor)
        return;
    const QDate day = _countedDay();
    const QDateTime now = _clock.now();
    // Dated on the day it is for: the moment of signing, unless the session
    // ran on past that day's midnight.
    const QDateTime signedAt = now.toLocalTime().date() == day ? now : _startedAt.value_or(now);
    Certificate certificate{signedAt, anchor, _bankedMinutes, int(_store.sessionsOn(signedAt).size()), _what};
    if (_settings.lastCertificateDay() == certificate.slug())
        return;
    _settings.setLastCertificateDay(certificate.slug());
    _certificate = certificate;
    if (_journal)
        _journal->signCertificate(certificate);
}

void FocusSession::reset()
{
    _phase = FocusPhase::setup;
    _startedAt.reset();
    _deadline.reset();
    _sessionId.reset();
    Q_EMIT changed();
}

void FocusSession::resume(const SessionRow& row)
{
    _minutes = row.plannedMinutes;
    _what = row.context;
    _why = row.why;
    _objectives = decodeObjectives(row.objectivesJson);
    _objectiveResults = decodeResults(row.objectiveResultsJson, _objectives.size());
    _resultsRecorded = !row.objectiveResultsJson.trimmed().isEmpty();
    const int clockLength = row.clockLength();
    _halved = clockLength < row.plannedMinutes;
    _finished = false;
    _startedAt = row.startedAt;
    _deadline = row.endsAt();
    _clockMinutes = clockLength;
    _pausedAt = row.pauseStartedAt;
    _pauseReason = row.pauseReason;
    _sessionId = row.id;
    _phoneEvents = row.phoneEvents;
    _awayTotal = seconds(row.absenceSeconds);
    _pausedTotal = seconds(row.pausedSeconds);
    if (!row.pauseStartedAt && row.lastSeenAt)
        _standStill(between(*row.lastSeenAt, _clock.now()));
    if (_guard) {
        const Workspace workspace = Workspace::restore(decodeTextMap(row.allowedJson), row.unlocksUsed,
                                                       decodeTextMap(row.pathsJson));
        _guard->resumeLocked(workspace, _what, decodeTextMap(row.keptJson));
    }
    _phase = FocusPhase::locked;
    _publish(left(), _settings.phoneKey());
    if (_companion)
        _companion->enter();
    _startCamera();
    _startTicking();
    Q_EMIT changed();
}

void FocusSession::dispose()
{
    _ticker.stop();
}

void FocusSession::_publish(Duration timeLeft, const QString& resumeKey)
{
    if (_phone)
        _phone->publish(timeLeft, resumeKey);
}

FocusSession::Duration FocusSession::left() const
{
    if (!_deadline)
        return std::chrono::minutes(_minutes);
    const QDateTime reference = _pausedAt.value_or(_clock.now());
    return std::max(between(reference, *_deadline), milliseconds(0));
}

FocusSession::Duration FocusSession::elapsed() const
{
    if (!_startedAt)
        return milliseconds(0);
    const QDateTime reference = _pausedAt.value_or(_clock.now());
    return between(*_startedAt, reference) - _pausedTotal;
}

double FocusSession::progress() const
{
    const qint64 total = qint64(_startedAt ? _clockMinutes : _minutes) * 60;
    if (total < 1)
        return 0.0;
    return std::clamp(1.0 - double(wholeSeconds(left())) / double(total), 0.0, 1.0);
}

int FocusSession::_focusLimit() const
{
    if (!_startedAt || !_deadline)
        return _minutes;
    const milliseconds span = between(*_startedAt, *_deadline) - _pausedTotal;
    const qint64 rounded = std::llround(double(span.count()) / 60000.0);
    return int(std::clamp<qint64>(rounded, 0, _clockMinutes));
}

int FocusSession::minutesToday()
{
    if (_bankedDay != _countedDay())
        _countBanked();
    if (_phase != FocusPhase::locked || !_startedAt)
        return _bankedMinutes;
    const qint64 sat = duration_cast<std::chrono::minutes>(elapsed()).count();
    return _bankedMinutes + int(std::clamp<qint64>(sat, 0, _focusLimit()));
}

int FocusSession::anchorMinutes() const
{
    return _settings.anchorMinutes();
}

double FocusSession::anchorProgress()
{
    return std::clamp(double(minutesToday()) / double(std::max(1, anchorMinutes())), 0.0, 1.0);
}
