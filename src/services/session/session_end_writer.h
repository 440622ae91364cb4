#pragma once

#include "data/certificate.h"
#include "data/reserved_file.h"
#include "services/session/session_end.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Journal;
class PendingWrites;
class Settings;
class Store;

// Writes a session's end as steps in a fixed order, each made again until
// the store takes it: a full disk delays the outcome, the journal and the
// certificate, in this order, and loses none of them. While steps are left,
// the end is kept in the unsaved-end file, so a restart finishes it.
class SessionEndWriter {
public:
    struct Parts {
        Store& store;
        Settings& settings;
        const Clock& clock;
        Journal* journal;
        PendingWrites& writes;
        // Empty keeps an unfinished end in memory only.
        QString unsavedEndPath;
        // Counts the minutes banked on a day afresh.
        std::function<int(const QDate&)> countBanked;
        // A certificate was signed for the session of row `sessionId`.
        std::function<void(const Certificate&, std::optional<qint64> sessionId)> signedFor;
    };

    explicit SessionEndWriter(Parts parts);

    // At lock-in, while the disk has room: the room the unsaved-end file will need.
    void reserveRoom();
    // Queues the steps of `end` not done yet and makes them; what is left is kept in the unsaved-end file.
    void finish(std::shared_ptr<SessionEnd> end);
    // At start: goes on writing the end a former run could not write. The id
    // of that session's row, which stays open until its end is written.
    std::optional<qint64> finishUnsaved();

private:
    // The writes of an end, in the order they are made.
    enum class Step { finishedCount, lastContext, longest, planBlock, activeBlock, row, studyLog, excuse, anchor,
                      certificate };

    std::vector<Step> _steps(const SessionEnd& end) const;
    bool _writeStep(SessionEnd& end, Step step);
    void _writeRow(const SessionEnd& end);
    bool _checkAnchor(SessionEnd& end, int bankedMinutes);
    void _keep(const SessionEnd& end);

    Store& _store;
    Settings& _settings;
    const Clock& _clock;
    Journal* _journal;
    PendingWrites& _writes;
    std::function<int(const QDate&)> _countBanked;
    std::function<void(const Certificate&, std::optional<qint64>)> _signedFor;
    std::optional<ReservedFile> _unsavedEnd;
    // The unsaved-end file holds the end being written: it follows each step.
    bool _kept = false;
};
