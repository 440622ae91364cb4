#pragma once

#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <utility>

// The writes the store refused, kept in order and tried again on a timer
// until it takes them. While it refuses, the running session's row is not
// written piece by piece: it is marked behind, to be written whole once the
// store takes writes again.
class PendingWrites {
public:
    // A write that may be refused: true once done.
    using Write = std::function<bool()>;

    // The timer calls `retry`; `refused` hears when the store starts refusing.
    PendingWrites(std::chrono::milliseconds retryEvery, std::function<void()> retry, std::function<void()> refused);

    // The store refused a write that is still waiting to be tried again.
    bool cannotSave() const { return _cannotSave; }
    bool empty() const { return _waiting.empty(); }
    // The running row's clock and list were refused.
    bool rowBehind() const { return _rowBehind; }
    // For a session's end, whose own write then carries the row's last state.
    bool takeRowBehind() { return std::exchange(_rowBehind, false); }

    // Keeps `write` behind what already waits.
    void push(Write write);
    // Makes the waiting writes, unless the store is known to refuse them.
    void flush();
    // One write of the running row: skipped while the store refuses.
    void writeRow(const std::function<void()>& statement);
    // Once the row is written whole: makes what waits, and true when the
    // store has caught up with all of it.
    bool catchUp();

private:
    bool _writeWaiting();
    void _cannotSaveNow(const QString& why);

    std::function<void()> _refused;
    bool _cannotSave = false;
    bool _rowBehind = false;
    std::deque<Write> _waiting;
    QTimer _retry;
};
