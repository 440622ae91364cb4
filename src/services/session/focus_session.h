#pragma once

#include "data/certificate.h"
#include "data/session_facts.h"
#include "services/session/clock_readings.h"
#include "services/session/pending_writes.h"
#include "services/session/session_absence.h"
#include "services/session/session_camera.h"
#include "services/session/session_companion.h"
#include "services/session/session_end.h"
#include "services/session/session_end_writer.h"
#include "services/session/session_guard.h"
#include "services/session/session_phone.h"
#include "services/session/session_quiet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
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
        // Keeps other programs' notifications quiet while locked and not paused.
        SessionQuiet* quiet = nullptr;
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
    // Asked at every lock-in: a text means the session could not be kept
    // (nothing would bring it back after a kill), and it is not locked in.
    void setLockInCheck(std::function<QString()> check) { _lockInCheck = std::move(check); }
    // Why the last lock-in was refused; empty when it was not.
    const QString& lockInRefusal() const { return _lockInRefusal; }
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
    Duration awayTotal() const { return _absence.total(); }
    const std::optional<QDateTime>& awaySince() const { return _absence.since(); }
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
    // What decides the running session, for its guardian; none unless locked.
    std::optional<SessionFacts> facts() const;
    // The store refused a write that is still waiting to be tried again.
    bool cannotSave() const { return _writes.cannotSave(); }

    Duration left() const;
    Duration elapsed() const;
    double progress() const;
    int minutesToday();
    int anchorMinutes() const;
    double anchorProgress();

Q_SIGNALS:
    void changed();

private:
    // The clocks and the tick (focus_session_clock.cpp).
    QDateTime _readClocks();
    void _followWallClock(Duration change);
    void _startTicking();
    void _standStill(Duration gap);
    int _focusLimit() const;
    // The running row (focus_session_row.cpp).
    void _heartbeat();
    void _saveTimer();
    // The statements of the running row, each throwing what the store refuses.
    void _storeTimer();
    void _storeWorkspace(const Workspace& workspace);
    // The list as the row keeps it: allowed, kept, paths.
    std::array<QString, 3> _listTexts(const Workspace& workspace) const;
    const Workspace* _workspace() const;

    void _startCamera();
    void _finishPause(const QDateTime& now);
    // The day whose minutes are banked: the session's own while it runs or is shown as done, else today.
    QDate _countedDay() const;
    int _countBanked(const QDate& day);
    SessionEnd _endNow(bool finished, const std::optional<QString>& excuse, const QDateTime& now);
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
    SessionQuiet* _quiet;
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
    SessionAbsence _absence;
    int _unlocksUsed = 0;
    int _focusedMinutes = 0;
    int _pauseTicks = 0;
    // The boot clock at the previous tick.
    std::optional<qint64> _lastTickBootMs;
    // How far the wall clock moves against the boot clock is folded into the deadline.
    ClockReadings _clocks;
    std::optional<QDateTime> _savedDeadline;
    // Wall-clock time that was not session time: pauses, sleep, downtime and
    // changes of the wall clock (negative when it was set back).
    Duration _pausedTotal{0};
    int _heartbeatTicks = 0;
    int _bankedMinutes = 0;
    std::optional<QDate> _bankedDay;
    std::optional<Certificate> _certificate;
    PendingWrites _writes;
    SessionEndWriter _ends;
    std::function<QString()> _lockInCheck;
    QString _lockInRefusal;
};
