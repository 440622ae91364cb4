#pragma once

#include <QDateTime>

#include <optional>

// Every service that reads the time takes a Clock, so tests can move time by hand.
// It reads two clocks: the wall clock, which the user can set, and a clock
// counted from boot, which nobody can set and which keeps counting while the
// computer sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    // Now as a local date-time.
    virtual QDateTime now() const = 0;
    // Milliseconds on the clock counted from boot; only differences mean anything.
    virtual qint64 sinceBootMs() const = 0;
    // Whole milliseconds since the Unix epoch, as the store keeps instants.
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 sinceBootMs() const override;
    // One shared instance for the program; a Clock has no state of its own.
    static const SystemClock& instance();
};

// A clock that only moves when told to. Time passing moves both of its
// clocks alike; a user setting the wall clock moves only that one.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start) : _now(std::move(start)) {}
    QDateTime now() const override { return _now; }
    qint64 sinceBootMs() const override { return _sinceBootMs; }
    void set(const QDateTime& to) { advanceMs(_now.msecsTo(to)); }
    void advanceMs(qint64 ms)
    {
        _now = _now.addMSecs(ms);
        _sinceBootMs += ms;
    }
    void advanceSecs(qint64 s) { advanceMs(s * 1000); }
    // The user sets the wall clock; no time passes.
    void setWallClockMs(qint64 ms) { _now = _now.addMSecs(ms); }

private:
    QDateTime _now;
    qint64 _sinceBootMs = 0;
};

// Both clocks run faster, the wall clock from a fixed origin, for
// whole-program test runs that must see a session's clock run out. Processes
// given the same origin and factor agree on the time, so a restarted program
// resumes on the same clock.
class ScaledClock final : public Clock {
public:
    ScaledClock(qint64 originMs, double factor) : _originMs(originMs), _factor(factor) {}
    QDateTime now() const override;
    qint64 sinceBootMs() const override;
    // "origin-ms:factor", as the test run hands it over; none when malformed.
    static std::optional<ScaledClock> parse(const QString& text);

private:
    qint64 _originMs;
    double _factor;
};
