#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

class SessionCamera;
class Settings;

// How long nobody was at the desk during a session, as the webcam monitor
// sees it, and the monitor's alarm once an absence lasts past the grace the
// user allows. Without a camera nobody is ever away.
class SessionAbsence {
public:
    using Duration = std::chrono::milliseconds;

    SessionAbsence(Settings& settings, SessionCamera* camera) : _settings(settings), _camera(camera) {}

    // A new session: nobody has been away yet.
    void reset();
    // A session restored from its row, which counted `total` away.
    void restore(Duration total) { _total = total; }
    // Nobody counts as away before `from` (the lock-in, the end of a pause).
    void watchFrom(const QDateTime& from) { _watchFrom = from; }
    // Once a tick.
    void check(const QDateTime& now);
    // Whoever was away is taken to be back, and the alarm goes quiet.
    void clear();
    // The wall clock was set: each instant kept moves along with it.
    void followWallClock(Duration change);

    Duration total() const { return _total; }
    const std::optional<QDateTime>& since() const { return _since; }

private:
    Settings& _settings;
    SessionCamera* _camera;
    Duration _total{0};
    std::optional<QDateTime> _lastTick;
    std::optional<QDateTime> _since;
    std::optional<QDateTime> _watchFrom;
};
