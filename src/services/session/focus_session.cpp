/*
 * Runs one timed focus session through setup, getting ready, locked and done, and keeps it on disk
 * so it can come back after a crash. begin, lockIn, tick and stop carry it forward; resume enters
 * locked straight from a saved row. Timing rests on _deadline and _pausedTotal, which are shifted
 * when the wall clock and the boot clock disagree. While the store refuses writes, the running row
 * is marked behind and other writes wait in _waiting until retrySaving gets them through. stop
 * copies the session into a SessionEnd, whose steps are written in a fixed order.
 */
#include "services/session/focus_session.h"

#include "core/clock.h"
#include "core/log.h"
#include "data/day_plan.h"
#include "data/finish_line_json.h"
#include "data/journal.h"
#include "data/session_row.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/quit_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using namespace std::chrono;

namespace {

// begin pulls the asked length into this range: 3 becomes 5 and 300 becomes 240.
constexpr int minMinutes = 5;
constexpr int maxMinutes = 240;
constexpr int maxObjectives = maxFinishLineItems;
// Used in two places: a gap between ticks of at least this length is given back to the session,
// and a step of an absence this long is not counted as time away.
constexpr milliseconds standStillThreshold = seconds(5);
// Past this, the wall clock against the boot clock between two readings is
// someone setting the clock, not drift.
constexpr milliseconds clockChangeThreshold = seconds(1);
// Both are counted in ticks of one second, so the row gets a sign of life every 10 s and a paused
// session is published every 20 s.
constexpr int heartbeatEvery = 10;
constexpr int pausePublishEvery = 20;

// Signed: negative when `to` lies before `from`. It works on milliseconds since the epoch, so time
// zones and summer time play no part.
milliseconds between(const QDateTime& from, const QDateTime& to)
{
    return milliseconds(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch());
}

// Cuts toward zero: 59,999 ms gives 59.
qint64 wholeSeconds(milliseconds d)
{
    return duration_cast<seconds>(d).count();
}

QString toJsonText(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump());
}

}  // namespace

// Guard, camera, phone, companion and journal may each be null, and the session then runs without
// that part. The timers are only set up here: the ticker starts at lock-in or resume, the retry
// timer at the first refused write.
FocusSession::FocusSession(Collaborators c, QObject* parent)
    : QObject(parent), _store(c.store), _settings(c.settings), _clock(c.clock), _guard(c.guard), _camera(c.camera),
      _phone(c.phone), _companion(c.companion), _journal(c.journal), _notify(std::move(c.notify))
{
    _ticker.setInterval(1000);
    connect(&_ticker, &QTimer::timeout, this, &FocusSession::tick);
    _retry.setInterval(int(c.retryEvery.count()));
    connect(&_retry, &QTimer::timeout, this, &FocusSession::retrySaving);
    if (!c.unsavedEndPath.isEmpty())
        _unsavedEnd.emplace(c.unsavedEndPath);
}

FocusSession::~FocusSession() = default;

// Prepares a session without giving it a row; that comes with lockIn, so one cancelled on the
// ready screen leaves no row behind.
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
        // Blank goals do not use up a place, and those past the limit are left out. The results
        // are sized after this loop so that they match what was kept.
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

// The order matters: the last end's waiting writes, then the new row, and only then guard, clock,
// phone and camera. The early returns come before any of these has started, so the phase stays
// gettingReady and lockIn can simply be called again.
void FocusSession::lockIn()
{
    if (_phase != FocusPhase::gettingReady)
        return;
    nlohmann::ordered_json objectives = nlohmann::ordered_json::array();
    for (const QString& objective : _objectives)
        objectives.push_back(objective.toStdString());
    // The last session's end goes in before the next session's row; while
    // the disk has no room for it, there is none for the new row either.
    if (!_waiting.empty())
        retrySaving();
    // Asked a second time because retrySaving may just have emptied the queue; anything left means
    // the store still refuses.
    if (!_waiting.empty()) {
        logLine(QStringLiteral("[Session] could not lock in, the last session's end is not saved yet"));
        return;
    }
    // Without its row a session could not come back after a crash: a store
    // that refuses the row leaves the user on the ready screen, and the
    // console says why.
    try {
        _sessionId = _store.startSession(_what, toJsonText(objectives), _minutes, _why);
    } catch (const StoreError& error) {
        logLine(QStringLiteral("[Session] could not lock in, the store refused the session: ") +
                QString::fromUtf8(error.what()));
        return;
    }
    _reserveRoomForEnd();
    if (_guard)
        _guard->lockIn();
    // Start and deadline come from one reading, so 25 minutes begun at 10:00:00 end at exactly
    // 10:25:00.
    const QDateTime now = _startReading();
    _startedAt = now;
    _deadline = now.addSecs(qint64(_minutes) * 60);
    _phase = FocusPhase::locked;
    _pausedTotal = milliseconds(0);
    _pausedAt.reset();
    _pauseReason.clear();
    _clockMinutes = _minutes;
    // Has to follow the row and the deadline, as _saveTimer writes nothing while either is
    // missing.
    _saveTimer();
    _publish(std::chrono::minutes(_minutes));
    saveWorkspace();
    if (_companion)
        _companion->enter();
    _startCamera();
    _startTicking();
    Q_EMIT changed();
}

// Takes the first pair of readings that later ones are measured against. It does not compare with
// an earlier pair, so it moves no instants.
QDateTime FocusSession::_startReading()
{
    const QDateTime wall = _clock.now();
    _reading = ClockReading{wall, _clock.sinceBootMs()};
    return wall;
}

// Compares how far each clock has moved since the last reading. If the wall clock went on by 61 s
// and the boot clock by 1 s, the change is +60 s. The new pair is stored before the instants move,
// so a change is applied once, and the returned wall time fits the moved instants.
QDateTime FocusSession::_readClocks()
{
    if (!_reading)
        return _clock.now();
    const QDateTime wall = _clock.now();
    const qint64 sinceBoot = _clock.sinceBootMs();
    const milliseconds change(_reading->wall.msecsTo(wall) - (sinceBoot - _reading->sinceBootMs));
    _reading = ClockReading{wall, sinceBoot};
    if (change != milliseconds(0) && _phase == FocusPhase::locked)
        _followWallClock(change);
    return wall;
}

// The wall time of the last reading plus the boot time since. A clock set between two ticks
// therefore does not make left() jump before _readClocks has moved the deadline.
QDateTime FocusSession::_sessionNow() const
{
    if (!_reading)
        return _clock.now();
    return _reading->wall.addMSecs(_clock.sinceBootMs() - _reading->sinceBootMs);
}

void FocusSession::_followWallClock(Duration change)
{
    // Every instant the session keeps moves with the wall clock, so nothing
    // measured between them changes; the row's start stays where it was and
    // the paused time takes up the difference.
    for (std::optional<QDateTime>* instant : {&_deadline, &_pausedAt, &_watchFrom, &_awaySince, &_awayLastTick}) {
        if (*instant)
            **instant = (*instant)->addMSecs(change.count());
    }
    // Started at 10:00 with a deadline of 10:25, and at 10:05 the clock is set forward an hour:
    // the deadline becomes 11:25 and 60 minutes go in here. Elapsed time is then 11:05 less 10:00
    // less 60 minutes, still 5 minutes, and 20 are left.
    _pausedTotal += change;
    // Drift and the moment between two readings go to the row with the next heartbeat.
    if (std::chrono::abs(change) <= clockChangeThreshold)
        return;
    logLine(QStringLiteral("[Session] The computer's clock was set %1 by %2 s; the session's time left stays as it was.")
                .arg(change > milliseconds(0) ? QStringLiteral("forward") : QStringLiteral("back"))
                .arg(double(std::chrono::abs(change).count()) / 1000.0, 0, 'f', 1));
    _saveTimer();
}

void FocusSession::_startTicking()
{
    // The first gap is measured from the reading taken at lock-in or resume, so slow work since
    // then, such as starting the camera, is part of it.
    _lastTickBootMs = _reading ? _reading->sinceBootMs : _clock.sinceBootMs();
    _heartbeatTicks = 0;
    _ticker.start();
}

// The clocks are read first, then the gap is handled, and only then is the deadline tested. After
// an hour's sleep the deadline has thus moved on before it is looked at; the other way round, the
// session would end as finished without having been sat through.
void FocusSession::tick()
{
    if (_phase != FocusPhase::locked)
        return;
    // Also while paused, so a clock set during a pause moves the pause with it.
    const QDateTime now = _readClocks();
    if (_pausedAt) {
        // left() stands still during a pause, but the phone link turns it into an end counted from
        // now, so it is sent again at intervals to move that end along.
        if (++_pauseTicks >= pausePublishEvery) {
            _pauseTicks = 0;
            _publish(left());
        }
        return;
    }
    // The gap between ticks is read off the boot clock, which runs on while
    // the computer sleeps: a sleep is a gap, a clock set by hand is not.
    const qint64 sinceBoot = _reading->sinceBootMs;
    if (_lastTickBootMs)
        _standStill(milliseconds(sinceBoot - *_lastTickBootMs));
    _lastTickBootMs = sinceBoot;
    _checkAbsence(now);
    if (++_heartbeatTicks > heartbeatEvery - 1) {
        _heartbeatTicks = 0;
        _heartbeat();
    }
    // Written so that a deadline met to the millisecond counts as reached. stop announces the
    // change itself, hence the return.
    if (_deadline && !(now < *_deadline)) {
        stop(true);
        return;
    }
    Q_EMIT changed();
}

// Gives back time in which the session could not run. A gap of 40 s moves a deadline of 10:25:00
// to 10:25:40 and adds 40 s to the paused time, so neither the time left nor the time sat changes.
// Gaps under 5 s count as ordinary running. A negative gap, possible in resume when the wall clock
// has gone back, pulls the deadline in and leaves the paused time alone.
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

void FocusSession::_heartbeat()
{
    saveWorkspace();
    if (!_sessionId)
        return;
    // Drift folded in since the timer was saved moved the deadline, which a
    // plain heartbeat would leave behind in the row.
    if (_deadline != _savedDeadline) {
        _saveTimer();
        return;
    }
    _writeRow([this] { _store.heartbeat(*_sessionId, wholeSeconds(_pausedTotal)); });
}

void FocusSession::_saveTimer()
{
    if (!_sessionId || !_deadline)
        return;
    _writeRow([this] {
        _store.saveTimer(*_sessionId, _clockMinutes, *_deadline, _pauseReason, _pausedAt, wholeSeconds(_pausedTotal));
        // Reached only when the store took the row, as a StoreError leaves the lambda before this
        // line. _heartbeat compares against it to see whether the row's deadline is out of date.
        _savedDeadline = _deadline;
    });
}

void FocusSession::saveWorkspace()
{
    const Workspace* workspace = _guard ? _guard->workspace() : nullptr;
    if (!_sessionId || !workspace)
        return;
    // The borrowed workspace pointer is good here because _writeRow runs the statement before it
    // returns or drops it; it never keeps one for later.
    _writeRow([this, workspace] {
        _store.saveWorkspace(*_sessionId, workspace->allowedJson(), encodeTextMap(_guard->kept()),
                             workspace->pathsJson(), workspace->unlocksUsed());
    });
}

// For writes that state how the running row is now, where a newer one makes an older one needless.
// A refused statement is dropped and only _rowBehind remembers it, unlike _write, which keeps
// every write.
void FocusSession::_writeRow(const std::function<void()>& statement)
{
    // While the store refuses, the running row is written once, whole, when it takes writes again.
    if (_cannotSave) {
        _rowBehind = true;
        return;
    }
    try {
        statement();
    } catch (const StoreError& error) {
        _rowBehind = true;
        _cannotSaveNow(QString::fromUtf8(error.what()));
    }
}

// For writes that must each happen, in order. One that returns false or throws a StoreError stays
// in the queue and is run again from its start, so it has to carry its own copies of what it
// writes.
void FocusSession::_write(PendingWrite write)
{
    _waiting.push_back(std::move(write));
    if (!_cannotSave)
        _writeWaiting();
}

// Stops at the first write that fails and leaves it at the front, so no later one can overtake it.
// An empty queue counts as success.
bool FocusSession::_writeWaiting()
{
    // A write may queue one more behind it (the certificate after the anchor
    // check); a deque keeps the running one in place meanwhile.
    while (!_waiting.empty()) {
        bool done = false;
        QString why = QStringLiteral("a journal file could not be written");
        try {
            done = _waiting.front()();
        } catch (const StoreError& error) {
            why = QString::fromUtf8(error.what());
        }
        if (!done) {
            _cannotSaveNow(why);
            return false;
        }
        _waiting.pop_front();
    }
    return true;
}

// Only the first refusal is logged and starts the timer. Until retrySaving lowers _cannotSave,
// further ones return at once, so a long refusal does not fill the log.
void FocusSession::_cannotSaveNow(const QString& why)
{
    if (_cannotSave)
        return;
    _cannotSave = true;
    logLine(QStringLiteral("[Session] could not save (%1); trying again every %2 s")
                .arg(why)
                .arg(double(_retry.interval()) / 1000.0));
    _retry.start();
    // Later, from the event loop: this may be the middle of a lock-in or a stop.
    QMetaObject::invokeMethod(this, &FocusSession::changed, Qt::QueuedConnection);
}

// Brings the running row up to date first and then the queue. _cannotSave is lowered only when
// both have gone through; a failure on the way leaves the timer running and the rest still to do.
void FocusSession::retrySaving()
{
    if (!_cannotSave)
        return;
    if (_rowBehind && _phase == FocusPhase::locked && _sessionId && _deadline) {
        try {
            // Goes to the store directly, because _writeRow would see _cannotSave and merely mark
            // the row as behind again.
            _store.saveTimer(*_sessionId, _clockMinutes, *_deadline, _pauseReason, _pausedAt,
                             wholeSeconds(_pausedTotal));
            _savedDeadline = _deadline;
            const Workspace* workspace = _guard ? _guard->workspace() : nullptr;
            if (workspace) {
                _store.saveWorkspace(*_sessionId, workspace->allowedJson(), encodeTextMap(_guard->kept()),
                                     workspace->pathsJson(), workspace->unlocksUsed());
            }
        } catch (const StoreError&) {
            // _rowBehind is still set, so the next round writes the timer and the workspace again,
            // whichever of them failed.
            return;
        }
    }
    // After a stop the end's own write carries the row's last state.
    _rowBehind = false;
    if (!_writeWaiting())
        return;
    _cannotSave = false;
    _retry.stop();
    logLine(QStringLiteral("[Session] saving again; the store has caught up"));
    Q_EMIT changed();
}

// The guard can answer only while it has a workspace; after that the number stop put into
// _unlocksUsed stands.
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
    // Static, so the returned reference still points at a living list when there is no guard.
    static const QList<WorkItem> none;
    return _guard ? _guard->allowedItems() : none;
}

void FocusSession::_startCamera()
{
    // An absence is counted from this instant at the earliest, so an empty chair while getting
    // ready is not held against the session.
    _watchFrom = _clock.now();
    if (_camera && _settings.cameraEnabled() && _camera->initialize())
        _camera->start();
}

// Ends the absence under way and its alarm; what has been added to _awayTotal stays.
void FocusSession::_clearAbsence()
{
    _awaySince.reset();
    _awayLastTick.reset();
    if (_camera)
        _camera->setNoBodyAlarm(false);
}

// Adds the time with nobody in view to _awayTotal and raises the alarm once the grace time is up.
// A picture too dark to judge ends the absence just as a person in view does.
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
    // The first step of an absence runs from its start, each later one from the tick before. A
    // step of 5 s or more, as after a sleep, or one that runs backwards adds nothing.
    const milliseconds step = between(_awayLastTick.value_or(since), now);
    if (step > milliseconds(0) && step < standStillThreshold)
        _awayTotal += step;
    _awayLastTick = now;
    // Measured from the start of the absence, not from the counted time: away since 10:00:00 with
    // a grace of 20 s, the alarm is on from the tick at 10:00:20.
    const bool pastGrace = between(*_awaySince, now) >= seconds(_settings.absenceGraceSeconds());
    _camera->setNoBodyAlarm(pastGrace);
}

// Counts once for each time the phone is taken up: _phoneInHand blocks repeats until phoneGone
// lowers it. Nothing is counted during a pause.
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
    // Read before the checks, because a clock set since the last tick must first move the deadline
    // that `now` is compared with.
    const QDateTime now = _readClocks();
    if (_phase != FocusPhase::locked || _pausedAt || trimmed.isEmpty() || !_deadline || !(now < *_deadline))
        return;
    // From here left() and elapsed() measure up to this instant and stand still. The deadline
    // itself moves only when _finishPause knows how long the pause was.
    _pausedAt = now;
    _pauseReason = trimmed;
    _clearAbsence();
    phoneGone();
    _saveTimer();
    _publish(left());
    _pauseTicks = 0;
    Q_EMIT changed();
}

// Pays the pause back: 10:05 to 10:12 moves a deadline of 10:25 to 10:32 and adds 7 minutes to the
// paused time, so 20 minutes are left as before. stop calls it too, so a session ended in
// mid-pause has that pause in its total.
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
    // Ticks during a pause do not touch this value. Left as it was, the next tick would take the
    // whole pause for a standstill and pay it back a second time.
    _lastTickBootMs = _reading ? _reading->sinceBootMs : _clock.sinceBootMs();
    _watchFrom = now;
    _saveTimer();
}

void FocusSession::resumeTimer()
{
    if (_phase != FocusPhase::locked || !_pausedAt)
        return;
    // Reading the clocks also moves _pausedAt if the clock was set since the last tick, so the
    // pause is measured after that correction.
    _finishPause(_readClocks());
    _publish(left());
    // pause lowered _phoneInHand and phoneSeen has ignored the phone since, so one still in view
    // has to be reported again to count.
    if (_camera)
        _camera->replayPhone();
    Q_EMIT changed();
}

void FocusSession::halve()
{
    // Once per session: halving a halved clock again and again would turn a
    // long session into a minute that still counts as finished.
    if (_phase != FocusPhase::locked || _pausedAt || !_deadline || _halved)
        return;
    const QDateTime now = _readClocks();
    const milliseconds current = left();
    // Rounded to whole seconds and never under a minute: 20:01 left is 1201 s and becomes 601 s,
    // while 1:30 becomes 60 s and not 45.
    const qint64 half = std::max<qint64>(std::llround(double(wholeSeconds(current)) / 2.0), 60);
    const milliseconds halfLeft = seconds(half);
    // With a minute or less left there is nothing to shorten, and returning here does not use up
    // the one halving.
    if (!(halfLeft < current))
        return;
    _deadline = now.addMSecs(halfLeft.count());
    _halved = true;
    _publish(halfLeft);
    if (_startedAt) {
        // The length the whole session will have run by its new deadline, pauses taken off: 50
        // minutes halved after 10 leave 20, so this becomes 30. resume knows a halved session by a
        // clock length below the planned one.
        _clockMinutes = int(duration_cast<std::chrono::minutes>(between(*_startedAt, *_deadline) - _pausedTotal).count());
        _saveTimer();
    }
    Q_EMIT changed();
}

// Fits the answers to the objectives: extra answers are dropped and missing ones count as false,
// so three objectives with one answer of true give true, false, false.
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
        // The id and the text are copied into the write, since it may still be waiting after reset
        // has cleared the session.
        _write([this, id = *_sessionId, text = toJsonText(json)] {
            _store.saveObjectiveResults(id, text);
            return true;
        });
    }
    Q_EMIT changed();
}

// Ends a locked session, finished or given up. In any other phase it only runs `done`, so a second
// call writes no second end. With a companion, `done` is handed to its leave; without one it runs
// here, after the change has been announced.
void FocusSession::stop(bool finished, const std::optional<QString>& excuse, std::function<void()> done)
{
    if (_phase != FocusPhase::locked) {
        if (done)
            done();
        return;
    }
    const std::optional<QDateTime> startedAt = _startedAt;
    _ticker.stop();
    const QDateTime now = _readClocks();
    // Has to come before anything is measured, as a pause still under way must be in _pausedTotal
    // when the minutes and the end are worked out.
    _finishPause(now);
    _finished = finished;
    if (startedAt) {
        // Whole minutes sat, cut down and capped by _focusLimit: started at 10:00, stopped at
        // 10:18:40 with 5 minutes paused gives 13.
        const qint64 sat = duration_cast<std::chrono::minutes>(between(*startedAt, now) - _pausedTotal).count();
        _focusedMinutes = int(std::clamp<qint64>(sat, 0, _focusLimit()));
    }
    // Taken while the phase is still locked and the guard still holds its workspace, since _endNow
    // reads the counted day from the one and the lists from the other.
    _finishEnd(std::make_shared<SessionEnd>(_endNow(finished, excuse, now)));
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

// Keeps the day's total so minutesToday need not ask the store at every call. The day is noted
// after the store has answered, so an error thrown there leaves the old pair in place.
void FocusSession::_countBanked(const QDate& day)
{
    _bankedMinutes = _store.minutesFocusedOn(day.startOfDay());
    _bankedDay = day;
}

// Called at lock-in and at resume, so the room is already taken if the disk is full when the
// session ends. A failure is only logged and the session goes on.
void FocusSession::_reserveRoomForEnd()
{
    if (_unsavedEnd && !_unsavedEnd->reserve())
        logLine(QStringLiteral("[Session] could not keep room on the disk for the session's end in ") +
                _unsavedEnd->path());
}

SessionEnd FocusSession::_endNow(bool finished, const std::optional<QString>& excuse, const QDateTime& now)
{
    // What the steps write is taken now, as the user may start the next
    // session before they are all written.
    SessionEnd end;
    end.sessionId = _sessionId;
    end.what = _what;
    end.why = _why;
    end.block = _settings.activeBlockId();
    end.finished = finished;
    end.halved = _halved;
    end.plannedMinutes = _minutes;
    end.clockMinutes = _clockMinutes;
    end.startedAt = _startedAt;
    end.endedAt = now;
    end.day = _countedDay();
    end.pausedSeconds = wholeSeconds(_pausedTotal);
    end.awaySeconds = wholeSeconds(_awayTotal);
    end.phoneEvents = _phoneEvents;
    end.unlocksUsed = _guardUnlocksUsed();
    // A blank excuse counts as none; any other is kept as it was typed.
    if (excuse && !excuse->trimmed().isEmpty())
        end.excuse = *excuse;
    // Writes the running row refused are made good with the end.
    end.rowBehind = std::exchange(_rowBehind, false);
    end.deadline = _deadline;
    end.pauseReason = _pauseReason;
    if (const Workspace* workspace = _guard ? _guard->workspace() : nullptr) {
        end.lists = std::array<QString, 3>{workspace->allowedJson(), encodeTextMap(_guard->kept()),
                                           workspace->pathsJson()};
    }
    return end;
}

// The list follows from the end itself and from whether there is a journal, so an end read back
// from its file gives the same steps again. A finished session with a row and a journal but no
// block or excuse has seven; with three done, work goes on at the row. Changing the order or a
// condition shifts what a stored count means.
std::vector<FocusSession::EndStep> FocusSession::_endSteps(const SessionEnd& end) const
{
    // A fixed order, so a count of the steps done says which are left.
    std::vector<EndStep> steps;
    if (end.finished) {
        for (EndStep step : {EndStep::finishedCount, EndStep::lastContext, EndStep::longest})
            steps.push_back(step);
        if (!end.block.isEmpty())
            steps.push_back(EndStep::planBlock);
    }
    if (!end.block.isEmpty())
        steps.push_back(EndStep::activeBlock);
    if (end.sessionId)
        steps.push_back(EndStep::row);
    if (_journal && end.startedAt) {
        steps.push_back(EndStep::studyLog);
        if (end.excuse)
            steps.push_back(EndStep::excuse);
    }
    // Counted once the row is closed, so this session is among the day's.
    steps.push_back(EndStep::anchor);
    // Listed before it is known whether a certificate is due. The anchor step decides that, and
    // the number of steps must not change on the way.
    if (_journal)
        steps.push_back(EndStep::certificate);
    return steps;
}

// True means the step needs no further try, also when there was nothing to do. False or a
// StoreError keeps it in the queue.
bool FocusSession::_writeEndStep(SessionEnd& end, EndStep step)
{
    switch (step) {
    case EndStep::finishedCount:
        return _settings.setSessionsFinished(_settings.sessionsFinished() + 1);
    case EndStep::lastContext:
        return _settings.setLastContext(end.what);
    case EndStep::longest:
        // The length the clock really ran: a halved session is as long as its half.
        return _settings.longestFinished() >= end.clockMinutes || _settings.setLongestFinished(end.clockMinutes);
    case EndStep::planBlock: {
        DayPlan::load(_settings, _clock).markDone(end.block);
        // The plan is loaded again to see whether the mark was really saved. A block that is no
        // longer in the plan counts as done, or this step would be tried for ever.
        const std::optional<PlanBlock> marked = DayPlan::load(_settings, _clock).byId(end.block);
        return !marked || marked->done;
    }
    case EndStep::activeBlock:
        // Cleared only if it is still this session's block, as the user may have begun another
        // while the step was waiting.
        return _settings.activeBlockId() != end.block || _settings.setActiveBlockId(QString());
    case EndStep::row: {
        const qint64 id = *end.sessionId;
        // No pause start goes in, because stop has closed any pause before the end was put
        // together.
        if (end.rowBehind && end.deadline)
            _store.saveTimer(id, end.clockMinutes, *end.deadline, end.pauseReason, std::nullopt, end.pausedSeconds);
        if (end.rowBehind && end.lists)
            _store.saveWorkspace(id, (*end.lists)[0], (*end.lists)[1], (*end.lists)[2], end.unlocksUsed);
        _store.heartbeat(id, end.pausedSeconds);
        _store.endSession(id, end.endedAt, end.awaySeconds, end.finished, end.phoneEvents, end.unlocksUsed);
        return true;
    }
    case EndStep::studyLog: {
        // _endSteps lists this step and the excuse only when there is a journal and a start, so
        // both are used here without a check.
        const SessionOutcome outcome =
            end.finished ? (end.halved ? SessionOutcome::halved : SessionOutcome::finished) : SessionOutcome::quit;
        return _journal->logSession(end.what, end.endedAt, outcome, end.plannedMinutes, *end.startedAt);
    }
    case EndStep::excuse: {
        const int sat =
            std::max(0, int(duration_cast<std::chrono::minutes>(between(*end.startedAt, end.endedAt)).count()));
        return _journal->logExcuse(end.endedAt, end.what, sat, end.plannedMinutes, *end.excuse, end.why);
    }
    case EndStep::anchor:
        _countBanked(end.day);
        return _checkAnchor(end);
    case EndStep::certificate:
        return !end.certificate || _journal->signCertificate(*end.certificate);
    }
    return true;
}

void FocusSession::_finishEnd(std::shared_ptr<SessionEnd> end)
{
    // Each step can be made again until the store takes it: a full disk
    // delays the outcome, the journal and the certificate, in this order,
    // and loses none of them.
    const std::vector<EndStep> steps = _endSteps(*end);
    // Starts behind the steps already made: 0 for a fresh end, 3 for a kept one that has three
    // done. A negative count is taken as 0.
    for (size_t i = size_t(std::max(0, end->stepsDone)); i < steps.size(); ++i) {
        // All steps share one end. That keeps it alive while they wait and lets the anchor step
        // leave its certificate there for the last one.
        _waiting.push_back([this, end, step = steps[i]] {
            if (!_writeEndStep(*end, step))
                return false;
            ++end->stepsDone;
            // On a first run that goes straight through, _endKept is false and no file is written.
            // Once an end has been kept, every step brings the file's count up to date, so a later
            // start goes on from there.
            if (_endKept)
                _keepEnd(*end);
            return true;
        });
    }
    if (!_cannotSave)
        _writeWaiting();
    // Nothing is waiting any more, so the file goes. Otherwise the end is kept below with the
    // steps done so far.
    if (size_t(end->stepsDone) >= steps.size()) {
        if (_unsavedEnd)
            _unsavedEnd->remove();
        _endKept = false;
        return;
    }
    _endKept = true;
    _keepEnd(*end);
}

void FocusSession::_keepEnd(const SessionEnd& end)
{
    if (!_unsavedEnd)
        return;
    // This was the last step, reached through a retry: the file is removed so the next start finds
    // nothing to finish.
    if (size_t(end.stepsDone) >= _endSteps(end).size()) {
        _unsavedEnd->remove();
        _endKept = false;
        return;
    }
    // Over the room taken at lock-in: this write needs none of the full disk.
    if (!_unsavedEnd->write(end.toJson()))
        logLine(QStringLiteral("[Session] could not keep the session's end in ") + _unsavedEnd->path());
}

// Takes up an end that an earlier run left in the file and queues its remaining steps. Returns the
// id of its row, or none if there was no readable end or it had no row. The steps may still be
// waiting for the store when this returns.
std::optional<qint64> FocusSession::finishUnsavedEnd()
{
    if (!_unsavedEnd)
        return std::nullopt;
    std::optional<SessionEnd> end = SessionEnd::fromJson(_unsavedEnd->read());
    if (!end)
        return std::nullopt;
    logLine(QStringLiteral("[Session] writing the end of the session of %1 that could not be saved before")
                .arg(end->endedAt.toLocalTime().toString(Qt::ISODate)));
    // Set before the steps run, since this end is already in the file and each step made has to be
    // noted there.
    _endKept = true;
    const std::optional<qint64> row = end->sessionId;
    _finishEnd(std::make_shared<SessionEnd>(std::move(*end)));
    return row;
}

// True when nothing more is to be done: the day is below the anchor, already has its certificate,
// or gets one now. With an anchor of 120, 119 banked minutes earn none and 120 do.
bool FocusSession::_checkAnchor(SessionEnd& end)
{
    const int anchor = _settings.anchorMinutes();
    if (_bankedMinutes < anchor)
        return true;
    const QDateTime now = _clock.now();
    // Dated on the day it is for: the moment of signing, unless the session
    // ran on past that day's midnight.
    const QDateTime signedAt = now.toLocalTime().date() == end.day ? now : end.startedAt.value_or(now);
    Certificate certificate{signedAt, anchor, _bankedMinutes, int(_store.sessionsOn(signedAt).size()), end.what};
    if (_settings.lastCertificateDay() == certificate.slug())
        return true;
    // The day is marked first and the certificate is signed in a step of its own. As the end
    // carries it there, a signing that fails is tried again without passing this check a second
    // time.
    if (!_settings.setLastCertificateDay(certificate.slug()))
        return false;
    // An end caught up later may belong to another row; its certificate must not be shown for the
    // session that is open now.
    if (_sessionId && _sessionId == end.sessionId)
        _certificate = certificate;
    end.certificate = certificate;
    return true;
}

// Clears the session for the setup screen. Writes still in the queue are untouched, as they carry
// their own copies, and without _reading the time comes from the plain wall clock again.
void FocusSession::reset()
{
    _phase = FocusPhase::setup;
    _startedAt.reset();
    _deadline.reset();
    _sessionId.reset();
    _reading.reset();
    Q_EMIT changed();
}

// Rebuilds a locked session from its row and then goes on much as lockIn does. The fields are
// filled before the clocks are read, because _standStill works on the restored deadline and paused
// time.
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
    // The row holds exactly this deadline. If _standStill moves it and the save is refused, the
    // difference shows _heartbeat that the row is out of date.
    _savedDeadline = _deadline;
    _reserveRoomForEnd();
    // The row was written on the wall clock, the only one that outlives the program.
    const QDateTime now = _startReading();
    // The time the program was gone is given back like a sleep: last seen at 10:10 and back at
    // 10:30, a deadline of 10:25 becomes 10:45, with 15 minutes left as before. A paused session
    // is left out, since _finishPause will measure the whole stretch from the start of the pause.
    if (!row.pauseStartedAt && row.lastSeenAt)
        _standStill(between(*row.lastSeenAt, now));
    if (_guard) {
        const Workspace workspace = Workspace::restore(decodeTextMap(row.allowedJson), row.unlocksUsed,
                                                       decodeTextMap(row.pathsJson));
        _guard->resumeLocked(workspace, _what, decodeTextMap(row.keptJson));
    }
    _phase = FocusPhase::locked;
    // After a restart the phone link holds no key and publishes nothing without one; the stored
    // key lets it go on with the same document.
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

// Never negative, and the planned length while there is no deadline. During a pause it is measured
// from the pause's start: a deadline of 10:25 and a pause begun at 10:05 give 20 minutes however
// long the pause lasts.
FocusSession::Duration FocusSession::left() const
{
    if (!_deadline)
        return std::chrono::minutes(_minutes);
    const QDateTime reference = _pausedAt.value_or(_sessionNow());
    return std::max(between(reference, *_deadline), milliseconds(0));
}

// The time sat so far. A running pause is not in _pausedTotal yet, so measuring up to its start is
// what keeps it out.
FocusSession::Duration FocusSession::elapsed() const
{
    if (!_startedAt)
        return milliseconds(0);
    const QDateTime reference = _pausedAt.value_or(_sessionNow());
    return between(*_startedAt, reference) - _pausedTotal;
}

// Measured against the clock's real length: 10 minutes into 50 is 0.2, and halving then gives a
// length of 30 with 20 left, about 0.33. A length of zero gives 0 and avoids the division.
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

// Adds the running session to the day's banked minutes. Once it is no longer locked the banked
// number stands alone, as the anchor step counts the day again after the row is closed. The cache
// is filled anew when the counted day changes.
int FocusSession::minutesToday()
{
    if (const QDate day = _countedDay(); _bankedDay != day)
        _countBanked(day);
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
    // An anchor of 0 is treated as 1 to keep the division valid. 90 of 120 minutes give 0.75, and
    // more than the anchor stays at 1.
    return std::clamp(double(minutesToday()) / double(std::max(1, anchorMinutes())), 0.0, 1.0);
}
