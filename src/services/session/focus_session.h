#pragma once

#include "data/certificate.h"
#include "data/reserved_file.h"
#include "services/session/session_collaborators.h"
#include "services/session/session_end.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Journal;
class Settings;
class Store;
struct SessionRow;

enum class FocusPhase { setup, gettingReady, locked, done };

// The session engine: phases, the one-second clock, the session's row in the
// store, and the services it drives. Emits changed() after every change.
class FocusSession : public QObject {
    Q_OBJECT
public:
    using Duration = std::chrono::milliseconds;

    struct Collaborators {
        Store& store;
        Settings& settings;
        const Clock& clock;
        SessionGuard* guard = nullptr;
        SessionCamera* camera = nullptr;
        SessionPhone* phone = nullptr;
        SessionCompanion* companion = nullptr;
        Journal* journal = nullptr;
        // Shows a desktop notification; absent means none is shown.
        std::function<void(const QString&)> notify = {};
        // How often writes the store refused are tried again.
        std::chrono::milliseconds retryEvery = std::chrono::seconds(5);
        // Keeps an end the store refused over a restart; empty keeps it in memory only.
        QString unsavedEndPath = {};
    };

    // Shown on the session screen and the companion card while the store refuses writes.
    static constexpr auto cannotSaveText = "Quorvel cannot save to disk: free some space. The session goes on.";

    explicit FocusSession(Collaborators collaborators, QObject* parent = nullptr);
    ~FocusSession() override;

    void begin(const std::optional<QString>& blockId, int minutes, const QStringList& objectives, const QString& what,
               const QString& why);
    void cancel();
    void lockIn();
    void tick();
    void pause(const QString& reason);
    void resumeTimer();
    void halve();
    void recordObjectiveResults(const std::vector<bool>& answers);
    // Completes (calls done) once companion mode has been left.
    void stop(bool finished, const std::optional<QString>& excuse = std::nullopt, std::function<void()> done = {});
    void reset();
    void resume(const SessionRow& row);
    // At start: goes on writing the end a former run could not write. The id
    // of that session's row, which stays open until its end is written.
    std::optional<qint64> finishUnsavedEnd();
    void saveWorkspace();
    // Writes what the store refused so far; the retry timer calls it.
    void retrySaving();
    void phoneSeen();
    void phoneGone();
    void dispose();

    FocusPhase phase() const { return _phase; }
    int minutes() const { return _minutes; }
    const QString& what() const { return _what; }
    const QString& why() const { return _why; }
    const QStringList& objectives() const { return _objectives; }
    const std::vector<bool>& objectiveResults() const { return _objectiveResults; }
    bool resultsRecorded() const { return _resultsRecorded; }
    bool finished() const { return _finished; }
    bool halved() const { return _halved; }
    const std::optional<QDateTime>& startedAt() const { return _startedAt; }
    const std::optional<QDateTime>& deadline() const { return _deadline; }
    const std::optional<QDateTime>& pausedAt() const { return _pausedAt; }
    bool paused() const { return _pausedAt.has_value(); }
    const QString& pauseReason() const { return _pauseReason; }
    int clockMinutes() const { return _clockMinutes; }
    const std::optional<qint64>& sessionId() const { return _sessionId; }
    bool ticking() const { return _ticker.isActive(); }
    int phoneEvents() const { return _phoneEvents; }
    bool phoneJustSeen() const { return _phoneInHand; }
    Duration awayTotal() const { return _awayTotal; }
    const std::optional<QDateTime>& awaySince() const { return _awaySince; }
    Duration pausedTotal() const { return _pausedTotal; }
    int unlocksUsed() const { return _unlocksUsed; }
    // The guard's passes left; both while it has no list.
    int unlocksLeft() const;
    // What is on the session's list, as the guard shows it.
    const QList<WorkItem>& allowed() const;
    int focusedMinutes() const { return _focusedMinutes; }
    int bankedMinutes() const { return _bankedMinutes; }
    // The certificate signed when this session ended, if it met the day's anchor.
    const std::optional<Certificate>& certificate() const { return _certificate; }
    // The store refused a write that is still waiting to be tried again.
    bool cannotSave() const { return _cannotSave; }

    Duration left() const;
    Duration elapsed() const;
    double progress() const;
    int minutesToday();
    int anchorMinutes() const;
    double anchorProgress();

Q_SIGNALS:
    void changed();

private:
    // One reading of both clocks.
    struct ClockReading {
        QDateTime wall;
        qint64 sinceBootMs;
    };
    // A write that may be refused: true once done.
    using PendingWrite = std::function<bool()>;
    // The writes of an end, in the order they are made.
    enum class EndStep { finishedCount, lastContext, longest, planBlock, activeBlock, row, studyLog, excuse, anchor,
                         certificate };

    QDateTime _startReading();
    QDateTime _readClocks();
    QDateTime _sessionNow() const;
    void _followWallClock(Duration change);
    void _startTicking();
    void _standStill(Duration gap);
    void _heartbeat();
    void _saveTimer();
    void _startCamera();
    void _checkAbsence(const QDateTime& now);
    void _clearAbsence();
    void _finishPause(const QDateTime& now);
    // The day whose minutes are banked: the session's own while it runs or is shown as done, else today.
    QDate _countedDay() const;
    void _countBanked(const QDate& day);
    SessionEnd _endNow(bool finished, const std::optional<QString>& excuse, const QDateTime& now);
    std::vector<EndStep> _endSteps(const SessionEnd& end) const;
    bool _writeEndStep(SessionEnd& end, EndStep step);
    // Queues the steps of `end` not done yet and makes them; what is left is kept in the unsaved-end file.
    void _finishEnd(std::shared_ptr<SessionEnd> end);
    void _keepEnd(const SessionEnd& end);
    void _reserveRoomForEnd();
    bool _checkAnchor(SessionEnd& end);
    // Runs `write` now, or keeps it for later behind what already waits; a
    // refused write turns on the message and the retry timer.
    void _write(PendingWrite write);
    // One write of the running row: skipped while the store refuses, then made good by retrySaving.
    void _writeRow(const std::function<void()>& statement);
    bool _writeWaiting();
    void _cannotSaveNow(const QString& why);
    int _focusLimit() const;
    // The guard's count while it holds the list; afterwards the copy kept at stop.
    int _guardUnlocksUsed() const;
    void _publish(Duration left, const QString& resumeKey = QString());

    Store& _store;
    Settings& _settings;
    const Clock& _clock;
    SessionGuard* _guard;
    SessionCamera* _camera;
    SessionPhone* _phone;
    SessionCompanion* _companion;
    Journal* _journal;
    std::function<void(const QString&)> _notify;

    FocusPhase _phase = FocusPhase::setup;
    int _minutes = 50;
    QString _what;
    QString _why;
    QStringList _objectives;
    std::vector<bool> _objectiveResults;
    bool _resultsRecorded = false;
    bool _finished = false;
    bool _halved = false;
    std::optional<QDateTime> _startedAt;
    std::optional<QDateTime> _deadline;
    std::optional<QDateTime> _pausedAt;
    QString _pauseReason;
    int _clockMinutes = 50;
    std::optional<qint64> _sessionId;
    QTimer _ticker;
    int _phoneEvents = 0;
    bool _phoneInHand = false;
    Duration _awayTotal{0};
    std::optional<QDateTime> _awayLastTick;
    std::optional<QDateTime> _awaySince;
    int _unlocksUsed = 0;
    int _focusedMinutes = 0;
    int _pauseTicks = 0;
    // The boot clock at the previous tick.
    std::optional<qint64> _lastTickBootMs;
    // The clocks as last read while a session runs; the wall clock is trusted
    // only to place the session, and how far it moves against the boot clock
    // is folded into the deadline.
    std::optional<ClockReading> _reading;
    std::optional<QDateTime> _savedDeadline;
    // Wall-clock time that was not session time: pauses, sleep, downtime and
    // changes of the wall clock (negative when it was set back).
    Duration _pausedTotal{0};
    int _heartbeatTicks = 0;
    int _bankedMinutes = 0;
    std::optional<QDate> _bankedDay;
    std::optional<QDateTime> _watchFrom;
    std::optional<Certificate> _certificate;
    bool _cannotSave = false;
    // The running row's clock and list were refused: written in full once the store takes writes again.
    bool _rowBehind = false;
    std::deque<PendingWrite> _waiting;
    QTimer _retry;
    std::optional<ReservedFile> _unsavedEnd;
    // The unsaved-end file holds the end being written: it follows each step.
    bool _endKept = false;
};
