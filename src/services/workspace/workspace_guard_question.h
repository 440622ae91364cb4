#pragma once

#include "services/workspace/workspace_guard_candidates.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ExtensionLink;
class GuardScreen;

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
    // the owner has gone is ignored. The add-on's tabs come from `link`.
    GuardQuestion(QObject& owner, const ExtensionLink& link, std::chrono::milliseconds limit)
        : _owner(owner), _link(link), _limit(limit)
    {
    }

    // Starts the limit and puts the question about `subject` through `put`,
    // the host's askUser. Then exactly one of `answered` (with the answer, or
    // nothing when there is no useful answer) and `timedOut` is called,
    // unless the question is withdrawn first. A question that could not be
    // put counts as one nobody answered usefully.
    void ask(const Intruder& subject, const std::function<void(AnswerDone)>& put, AnswerDone answered,
             std::function<void()> timedOut);

    // Ends the open question without an answer when what it is about has
    // gone: its window is no longer on `screen`, or its tab no longer among
    // the tabs of the linked add-on. Neither callback of `ask` is called
    // then, nor afterwards. True when it withdrew the question.
    bool withdrawIfGone(const GuardScreen& screen);

private:
    bool _subjectGone(const GuardScreen& screen) const;

    QObject& _owner;
    const ExtensionLink& _link;
    const std::chrono::milliseconds _limit;
    // The open question's subject and its state, shared with its callbacks.
    std::optional<Intruder> _subject;
    std::shared_ptr<bool> _open;
    QPointer<QTimer> _limitTimer;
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
