#pragma once

#include <QDateTime>

#include <optional>

// Every service that reads the time takes a Clock, so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Now as a local date-time.
    virtual QDateTime now() const = 0;
    // Whole milliseconds since the Unix epoch, as the store keeps instants.
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // One shared instance for the program; a Clock has no state of its own.
    static const SystemClock& instance();
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start) : _now(std::move(start)) {}
    QDateTime now() const override { return _now; }
    void set(QDateTime to) { _now = std::move(to); }
    void advanceMs(qint64 ms) { _now = _now.addMSecs(ms); }
    void advanceSecs(qint64 s) { _now = _now.addSecs(s); }

private:
    QDateTime _now;
};

// The wall clock run faster from a fixed origin, for whole-program test runs
// that must see a session's clock run out. Processes given the same origin and
// factor agree on the time, so a restarted program resumes on the same clock.
class ScaledClock final : public Clock {
public:
    ScaledClock(qint64 originMs, double factor) : _originMs(originMs), _factor(factor) {}
    QDateTime now() const override;
    // "origin-ms:factor", as the test run hands it over; none when malformed.
    static std::optional<ScaledClock> parse(const QString& text);

private:
    qint64 _originMs;
    double _factor;
};
