#pragma once

#include "services/workspace/work_item.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The user's answer to one question about an intruder.
struct PermissionAnswer {
    // Length of the pass asked for; 0 means no pass.
    int minutes = 0;
    // Why the item is part of the work (only with addToWork).
    std::optional<QString> reason;
    bool addToWork = false;
};

// A question put to the user about an intruder, with its time limit:
// whichever comes first, the answer or the limit, ends it, and what comes
// after is ignored.
class GuardQuestion {
public:
    using AnswerDone = std::function<void(std::optional<PermissionAnswer>)>;

    // The limit's timer belongs to `owner`; an answer that arrives after
    // the owner has gone is ignored.
    GuardQuestion(QObject& owner, std::chrono::milliseconds limit) : _owner(owner), _limit(limit) {}

    // Starts the limit and puts the question through `put`, the host's
    // askUser. Then exactly one of `answered` (with the answer, or nothing
    // when there is no useful answer) and `timedOut` is called. A question
    // that could not be put counts as one nobody answered usefully.
    void ask(const std::function<void(AnswerDone)>& put, AnswerDone answered, std::function<void()> timedOut) const;

private:
    QObject& _owner;
    const std::chrono::milliseconds _limit;
};

// The browser whose add-on was linked during the locked session and then
// stopped answering: a question about that browser's windows says so, since
// the user may not know the add-on is gone (a browser restart can drop it).
class LostAddon {
public:
    // Follows the link: while locked, a link that goes away is remembered
    // until the same browser's add-on is back; out of a lock, nothing is.
    void follow(bool locked, bool connected, const QString& addonBrowser);
    // What a question about `item` says first; empty unless the item is a
    // window of the browser whose add-on stopped answering.
    QString noteFor(const WorkItem& item) const;

private:
    // The browser its hello named, while an add-on was linked during the lock.
    QString _linked;
    bool _gone = false;
};
