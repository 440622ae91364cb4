#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

class Clock;

// Both clocks as last read while a session runs. The session's time is what
// the boot clock says has passed; the wall clock, which a user can set, is
// trusted only to place the session, and how far it moves against the boot
// clock between two readings is handed to the session to fold into its
// instants.
class ClockReadings {
public:
    explicit ClockReadings(const Clock& clock) : _clock(clock) {}

    struct Reading {
        QDateTime wall;
        // How far the wall clock moved against the boot clock since the previous reading.
        std::chrono::milliseconds wallChange{0};
    };

    // Reads both clocks for the first time; the wall clock's time.
    QDateTime start();
    // Reads both clocks; before a start only the wall clock, which then has not moved.
    Reading read();
    // The wall clock of the last reading, moved on by the boot clock since.
    QDateTime now() const;
    // The boot clock at the last reading; before a start, the boot clock now.
    qint64 sinceBootMs() const;
    void reset() { _last.reset(); }

private:
    struct Both {
        QDateTime wall;
        qint64 sinceBootMs;
    };

    const Clock& _clock;
    std::optional<Both> _last;
};
