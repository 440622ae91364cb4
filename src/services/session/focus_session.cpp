#include "services/session/focus_session.h"

#include "core/clock.h"
#include "core/log.h"
#include "data/finish_line_json.h"
#include "data/session_row.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/quit_rules.h"
#include "services/session/session_time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

using namespace std::chrono;
using session_time::between;
using session_time::wholeSeconds;

namespace {

constexpr int minMinutes = 5;
constexpr int maxMinutes = 240;
constexpr int maxObjectives = maxFinishLineItems;

QString toJsonText(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump());
}

}  // namespace

FocusSession::FocusSession(Collaborators c, QObject* parent)
    : QObject(parent), _store(c.store), _settings(c.settings), _clock(c.clock), _guard(c.guard), _camera(c.camera),
      _phone(c.phone), _companion(c.companion), _quiet(c.quiet), _notify(std::move(c.notify)),
      _absence(c.settings, c.camera), _clocks(c.clock),
      _writes(c.retryEvery, [this] { retrySaving(); },
              // Later, from the event loop: this may be the middle of a lock-in or a stop.
              [this] { QMetaObject::invokeMethod(this, &FocusSession::changed, Qt::QueuedConnection); }),
      _ends({c.store, c.settings, c.clock, c.journal, _writes, c.unsavedEndPath,
             [this](const QDate& day) { return _countBanked(day); },
             [this](const Certificate& certificate, std::optional<qint64> sessionId) {
                 if (_sessionId && _sessionId == sessionId)
                     _certificate = certificate;
             }})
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
    _absence.reset();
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
    _lockInRefusal = _lockInCheck ? _lockInCheck() : QString();
    if (!_lockInRefusal.isEmpty()) {
        logLine(QStringLiteral("[Session] ") + _lockInRefusal);
        Q_EMIT changed();
        return;
    }
    nlohmann::ordered_json objectives = nlohmann::ordered_json::array();
    for (const QString& objective : _objectives)
        objectives.push_back(objective.toStdString());
    // The last session's end goes in before the next session's row; while
    // the disk has no room for it, there is none for the new row either.
    if (!_writes.empty())
        retrySaving();
    if (!_writes.empty()) {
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
    _ends.reserveRoom();
    if (_guard)
        _guard->lockIn();
    const QDateTime now = _clocks.start();
    _startedAt = now;
    _deadline = now.addSecs(qint64(_minutes) * 60);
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
    if (_quiet)
        _quiet->quiet();
    _startCamera();
    _startTicking();
    Q_EMIT changed();
}

int FocusSession::_guardUnlocksUsed() const
{
    const Workspace* workspace = _workspace();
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
    _absence.watchFrom(_clock.now());
    if (_camera && _settings.cameraEnabled() && _camera->initialize())
        _camera->start();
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
    const QDateTime now = _readClocks();
    if (_phase != FocusPhase::locked || _pausedAt || trimmed.isEmpty() || !_deadline || !(now < *_deadline))
        return;
    _pausedAt = now;
    _pauseReason = trimmed;
    _absence.clear();
    phoneGone();
    _saveTimer();
    _publish(left());
    _pauseTicks = 0;
    if (_quiet)
        _quiet->letThrough();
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
    _lastTickBootMs = _clocks.sinceBootMs();
    _absence.watchFrom(now);
    _saveTimer();
}

void FocusSession::resumeTimer()
{
    if (_phase != FocusPhase::locked || !_pausedAt)
        return;
    _finishPause(_readClocks());
    _publish(left());
    if (_quiet)
        _quiet->quiet();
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
        _writes.push([this, id = *_sessionId, text = toJsonText(json)] {
            _store.saveObjectiveResults(id, text);
            return true;
        });
        _writes.flush();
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
    const QDateTime now = _readClocks();
    _finishPause(now);
    _finished = finished;
    if (startedAt) {
        const qint64 sat = duration_cast<std::chrono::minutes>(between(*startedAt, now) - _pausedTotal).count();
        _focusedMinutes = int(std::clamp<qint64>(sat, 0, _focusLimit()));
    }
    _ends.finish(std::make_shared<SessionEnd>(_endNow(finished, excuse, now)));
    if (_camera)
        _camera->stop();
    // Read before the guard forgets its list, so the done screen keeps the count.
    _unlocksUsed = _guardUnlocksUsed();
    if (_guard)
        _guard->stop();
    if (_phone)
        _phone->close();
    // Before the session's own notice, which a paused server would hold back.
    if (_quiet)
        _quiet->letThrough();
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

int FocusSession::_countBanked(const QDate& day)
{
    _bankedMinutes = _store.minutesFocusedOn(day.startOfDay());
    _bankedDay = day;
    return _bankedMinutes;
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
    end.awaySeconds = wholeSeconds(_absence.total());
    end.phoneEvents = _phoneEvents;
    end.unlocksUsed = _guardUnlocksUsed();
    if (excuse && !excuse->trimmed().isEmpty())
        end.excuse = *excuse;
    // Writes the running row refused are made good with the end.
    end.rowBehind = _writes.takeRowBehind();
    end.deadline = _deadline;
    end.pauseReason = _pauseReason;
    if (const Workspace* workspace = _workspace()) {
        end.lists = _listTexts(*workspace);
    }
    return end;
}

std::optional<qint64> FocusSession::finishUnsavedEnd()
{
    return _ends.finishUnsaved();
}

void FocusSession::reset()
{
    _phase = FocusPhase::setup;
    _startedAt.reset();
    _deadline.reset();
    _sessionId.reset();
    _clocks.reset();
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
    _absence.restore(seconds(row.absenceSeconds));
    _pausedTotal = seconds(row.pausedSeconds);
    _savedDeadline = _deadline;
    _ends.reserveRoom();
    // The row was written on the wall clock, the only one that outlives the program.
    const QDateTime now = _clocks.start();
    if (!row.pauseStartedAt && row.lastSeenAt)
        _standStill(between(*row.lastSeenAt, now));
    if (_guard) {
        const Workspace workspace = Workspace::restore(decodeTextMap(row.allowedJson), row.unlocksUsed,
                                                       decodeTextMap(row.pathsJson));
        _guard->resumeLocked(workspace, _what, decodeTextMap(row.keptJson));
    }
    _phase = FocusPhase::locked;
    _publish(left(), _settings.phoneKey());
    if (_companion)
        _companion->enter();
    if (_quiet && !_pausedAt)
        _quiet->quiet();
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
